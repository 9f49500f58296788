#pragma once
// Restarting the launcher in place: the process keeps its id, its parent, its environment
// and its arguments, and runs the program file found at the path it was started from.
// After an update has replaced that file by a rename, that is the new version.

#include <filesystem>
#include <string>
#include <vector>

#include "common/expected.hpp"

namespace orvane::host {

// The real path of the running program (/proc/self/exe). Read it at start-up: once the
// file has been replaced, the link names the old, deleted file instead.
[[nodiscard]] common::Expected<std::filesystem::path, std::string> running_program_path();

// Marks every open descriptor above standard error close-on-exec, so that nothing of this
// image (sockets, the single-instance lock, files opened by libraries) reaches the next.
[[nodiscard]] common::Expected<void, std::string> close_descriptors_on_exec();

// Replaces the process image with `program`, given `args` (the program's name first).
// Returns only when that fails, with the cause.
[[nodiscard]] std::string exec_in_place(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace orvane::host
