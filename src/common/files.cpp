#include "common/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace orvane::common {
namespace fs = std::filesystem;
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// A temporary name beside the target that no other writer in this or another process uses.
fs::path temporary_name(const fs::path& target) {
  static std::atomic<unsigned> sequence{0};
  return target.parent_path() / (target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                 std::to_string(sequence.fetch_add(1)) + ".tmp");
}

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Makes the rename itself durable.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

CommandError io_error(const std::error_code& error, const fs::path& path) {
  return CommandError::io(error.message() + ": " + path.string());
}

bool is_missing(const std::error_code& error) noexcept {
  return error == std::errc::no_such_file_or_directory;
}

Result<std::string> read_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(io_error(last_error(), path));
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const auto error = last_error();
      ::close(fd);
      return fail(io_error(error, path));
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return content;
}

Status write_file_atomic(const fs::path& target, std::string_view bytes, const AtomicWriteOptions& options) {
  const fs::path folder = target.parent_path();
  if (options.create_parents && !folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return fail(io_error(error, folder));
  }
  const fs::path temporary = temporary_name(target);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        static_cast<mode_t>(options.mode));
  if (fd < 0) return fail(io_error(last_error(), temporary));

  std::error_code error = write_all(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = last_error();
  if (::close(fd) != 0 && !error) error = last_error();
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = last_error();
  if (error) {
    ::unlink(temporary.c_str());
    return fail(io_error(error, target));
  }
  sync_folder(folder);
  return {};
}

Status append_to_file(const fs::path& target, std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return fail(io_error(last_error(), target));
  std::error_code error;
  ssize_t written = 0;
  do {
    written = ::write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    error = last_error();
  } else if (static_cast<std::size_t>(written) != bytes.size()) {
    error = std::make_error_code(std::errc::no_space_on_device);
  }
  if (::close(fd) != 0 && !error) error = last_error();
  if (error) return fail(io_error(error, target));
  return {};
}

}  // namespace orvane::common
