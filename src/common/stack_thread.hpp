#pragma once
// Running one job on a thread of a chosen stack size and waiting for it.

#include <cstddef>
#include <functional>
#include <string>

#include "common/expected.hpp"

namespace orvane::common {

// Runs `job` on a new thread whose stack is `stack_bytes` and joins it. Fails with the
// system's reason when the thread cannot be created (the job then never ran). `job` must
// not throw: catch inside it.
[[nodiscard]] Expected<void, std::string> run_on_stack_thread(std::size_t stack_bytes, std::function<void()> job);

}  // namespace orvane::common
