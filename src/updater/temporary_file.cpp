#include "updater/temporary_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "common/files.hpp"

namespace orvane::updater {

namespace {

constexpr std::string_view unique_part = "XXXXXX";

// ".{name of target}.update-": the name of every temporary file beside `target` but its
// last six characters.
std::string name_prefix(const std::filesystem::path& target) {
  std::string prefix(".");
  prefix += target.filename().string();
  prefix += ".update-";
  return prefix;
}

// What `mkostemp` makes of the prefix: six letters or digits after it.
bool made_beside(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + unique_part.size()) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes `name` in `folder` when it is a regular file that nobody holds locked.
void remove_unheld(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held {};
  struct stat named {};
  // Removed under the lock, and only while the name still is the file locked.
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
      named.st_ino == held.st_ino)
    (void)::unlinkat(folder, name.c_str(), 0);
  ::close(fd);
}

}  // namespace

common::Expected<TemporaryFile, std::error_code> TemporaryFile::beside(const std::filesystem::path& target) {
  std::string pattern = (target.parent_path() / (name_prefix(target) + std::string(unique_part))).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return common::Unexpected(common::last_system_error());
  // Where the file system has no locks, the sweep's lock fails as well and removes nothing.
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  return TemporaryFile(fd, pattern);
}

void remove_leftovers_beside(const std::filesystem::path& target) {
  const std::string prefix = name_prefix(target);
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    ::close(fd);
    return;
  }
  // Names are read and files opened in the one folder opened above.
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (made_beside(name, prefix)) remove_unheld(::dirfd(listing), name);
  }
  ::closedir(listing);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {
  other.path_.clear();
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

common::Status TemporaryFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return common::Unexpected(common::io_error(common::last_system_error(), path_));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

common::Status TemporaryFile::commit(const std::filesystem::path& target) {
  if (::fsync(fd_) != 0) return common::Unexpected(common::io_error(common::last_system_error(), path_));
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return common::Unexpected(common::io_error(common::last_system_error(), path_));
  if (::rename(path_.c_str(), target.c_str()) != 0)
    return common::Unexpected(common::io_error(common::last_system_error(), target));
  path_.clear();
  // The rename is durable once the folder's entry is on disk; the new program is in place
  // either way, so a folder that cannot be flushed is not a failure.
  const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return {};
}

bool unwritable_folder(const std::error_code& error) noexcept {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system;
}

}  // namespace orvane::updater
