#pragma once

namespace orvane::assembly {

// Assembles and runs the launcher; returns the process exit code.
[[nodiscard]] int run(int argc, char** argv);

}  // namespace orvane::assembly
