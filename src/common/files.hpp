#pragma once
// Whole-file reading and atomic replacement. Every file the launcher writes goes through
// `write_file_atomic`: the bytes go to a fresh temporary file in the target's folder, are
// flushed to disk, and the temporary file is renamed over the target, so a reader sees
// either the old file or the new one, never a half-written one.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/command_error.hpp"

namespace orvane::common {

// The error of the last failed system call (errno), for `io_error`.
[[nodiscard]] std::error_code last_system_error() noexcept;

// The io error for a failed operation on `path`: "{reason}: {path}".
[[nodiscard]] CommandError io_error(const std::error_code& error, const std::filesystem::path& path);

// The io error for anything but a regular file (a FIFO, a device, a folder) where a file
// was expected: "pas un fichier ordinaire: {path}".
[[nodiscard]] CommandError not_regular_file_error(const std::filesystem::path& path);

// Reads the whole file, with a blocking open and no size limit: only for files that no
// player or mod replaces (the system's own such as /proc, a test build's settings file).
// Anything else goes through `read_regular_file` (common/regular_file.hpp). Fails with the
// io error (ENOENT included, callers test `missing`).
[[nodiscard]] Result<std::string> read_file(const std::filesystem::path& path);
[[nodiscard]] bool is_missing(const std::error_code& error) noexcept;

struct AtomicWriteOptions {
  // Created with these permission bits (before the umask) when the target is new.
  std::filesystem::perms mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                std::filesystem::perms::group_read | std::filesystem::perms::others_read;
  // Create the target's folder (and its parents) first.
  bool create_parents = false;
  // Give the new file `mode` exactly, whatever the umask: a rewrite that keeps the mode of
  // the file it replaces.
  bool exact_mode = false;
};

// Replaces `target` with `bytes` through a temporary file and a rename; on failure the
// temporary file is removed and the target is unchanged.
//
// The temporary file is "<name>.<pid>-<n>.tmp" beside the target; a name already taken (a
// file left by an earlier process with the same pid) is stepped over. Before writing, the
// temporary files of `target` whose pid names a process that has ended are removed; those
// of running processes are left alone. Pids are those of this process's pid namespace, so
// every process saving into a folder must share it.
[[nodiscard]] Status write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                                       const AtomicWriteOptions& options = {});

// Appends `bytes` to `target` (created with mode 0644 before the umask when missing) with a
// single write on a descriptor opened for appending, so lines of concurrent writers never
// interleave. A short write (a full disk) is an error; the file may then end with a part.
// Never waits for a reader: anything but a regular file in place of `target` (a FIFO, a
// device; a link is followed) fails at once with `not_regular_file_error`, a FIFO without
// a reader with the io error of the open.
[[nodiscard]] Status append_to_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace orvane::common
