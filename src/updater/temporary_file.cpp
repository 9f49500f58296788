#include "updater/temporary_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "common/files.hpp"

namespace orvane::updater {

common::Expected<TemporaryFile, std::error_code> TemporaryFile::beside(const std::filesystem::path& target) {
  std::string name = ".";
  name += target.filename().string();
  name += ".update-XXXXXX";
  std::string pattern = (target.parent_path() / name).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return common::Unexpected(common::last_system_error());
  return TemporaryFile(fd, pattern);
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
