#pragma once
// A file made beside another one, removed again unless it is renamed over its target. It
// holds an exclusive lock (flock) for its whole life, which tells a live file from one that
// a killed launcher left behind: the lock ends with the process that took it.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/command_error.hpp"

namespace orvane::updater {

class TemporaryFile {
 public:
  // Creates ".{name of target}.update-XXXXXX" (mode 0600) in `target`'s folder and locks
  // it; the error of the creation otherwise (`unwritable_folder` tells a folder the user
  // may not change).
  [[nodiscard]] static common::Expected<TemporaryFile, std::error_code> beside(const std::filesystem::path& target);
  // Closes the file and removes it, unless it was renamed.
  ~TemporaryFile();
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  [[nodiscard]] int fd() const noexcept { return fd_; }
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

  // Writes all of `bytes` at the current position.
  [[nodiscard]] common::Status write(std::string_view bytes);
  // Flushes the file to disk, closes it and renames it over `target`; the folder's entry
  // is then flushed too. On failure the file is removed as usual.
  [[nodiscard]] common::Status commit(const std::filesystem::path& target);

 private:
  TemporaryFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
};

// Removes the files that `TemporaryFile::beside(target)` made and nobody holds any more
// (left by a launcher that was killed while it downloaded): regular files named as it names
// them, each only once its lock could be taken. A link, a folder or a file in use stays;
// every failure is ignored. A file is locked right after its creation: a run of another
// process sweeping in between could take a file just made, which only one launcher per
// program folder rules out.
void remove_leftovers_beside(const std::filesystem::path& target);

// True for the errors of a folder that this user may not change (permissions, a read-only
// file system).
[[nodiscard]] bool unwritable_folder(const std::error_code& error) noexcept;

}  // namespace orvane::updater
