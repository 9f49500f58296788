#pragma once
// The small commands that the dispatcher serves itself or that are one call into another
// module: the hardware profile, the memory recommendation and the default install folder.

#include <cstdint>

#include "lib/command_registry.hpp"

namespace orvane::lib {

// The game memory to propose, in MiB, for a machine of `total_mb` MiB:
// min(max(total - 2048, 2048), max(min(total / 2, total - 3072, 10240), min_mb)),
// subtractions saturating at 0.
[[nodiscard]] std::uint64_t recommended_ram_mb(std::uint64_t total_mb, std::uint64_t min_mb);

void register_shell_commands(CommandRegistry& registry);

}  // namespace orvane::lib
