#pragma once
// Running a helper program to its end: started directly with an argument vector (never
// through a shell), in a given working folder, with no standard input and both outputs
// captured.

#include <filesystem>
#include <string>
#include <vector>

#include "common/command_error.hpp"

namespace orvane::platform {

struct ProcessOutcome {
  // The exit code; 128 + the signal number when a signal ended the process.
  int exit_code = 0;
  std::string out;
  std::string err;
};

// Starts `program` with `arguments` (argv[0] is the program's path) in `working_folder` and
// waits for it, reading both outputs to their end as they come so that neither pipe can
// fill. The process inherits the environment. A failure to start or to wait is the io
// error. Blocks the calling thread.
[[nodiscard]] common::Result<ProcessOutcome> run_to_end(const std::filesystem::path& program,
                                                        const std::vector<std::string>& arguments,
                                                        const std::filesystem::path& working_folder);

}  // namespace orvane::platform
