#include "common/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>

namespace orvane::common {
namespace fs = std::filesystem;
namespace {

// How many taken names a save steps over before it gives up with "File exists".
constexpr int max_name_attempts = 100;

// A temporary name beside the target, "<name>.<pid>-<n>.tmp", that no other writer of this
// process uses. Another process has another pid; a file left by an earlier process that had
// the same pid is stepped over by the caller.
fs::path temporary_name(const fs::path& target) {
  static std::atomic<unsigned> sequence{0};
  return target.parent_path() / (target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                 std::to_string(sequence.fetch_add(1)) + ".tmp");
}

// Creates a fresh temporary file beside the target; its descriptor, or -1 with errno set.
int create_temporary(const fs::path& target, mode_t mode, fs::path& temporary) {
  for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
    temporary = temporary_name(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The pid in the name of a temporary file of `name` ("<name>.<pid>-<n>.tmp"); none for any
// other file.
std::optional<pid_t> temporary_owner(std::string_view entry, std::string_view name) {
  constexpr std::string_view suffix = ".tmp";
  if (entry.size() <= name.size() + 1 + suffix.size() || !entry.starts_with(name) || entry[name.size()] != '.' ||
      !entry.ends_with(suffix))
    return std::nullopt;
  const std::string_view middle = entry.substr(name.size() + 1, entry.size() - name.size() - 1 - suffix.size());
  const auto dash = middle.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view counter = middle.substr(dash + 1);
  if (counter.empty() || counter.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + dash, pid);
  // Only a positive pid: kill() reads 0 and negative numbers as process groups.
  if (error != std::errc{} || end != middle.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

// Only "no such process" counts: a process of another user (EPERM) is alive.
bool has_ended(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporary files of `target` left by processes that have ended (a crash between
// creating and renaming). Those of running processes, this one included, may be writes in
// flight and stay. Best effort: a folder that cannot be listed is left as it is.
void remove_stale_temporaries(const fs::path& target) {
  const fs::path folder = target.parent_path();
  const std::string name = target.filename().string();
  const pid_t own = ::getpid();
  std::error_code error;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
       it.increment(error)) {
    const auto owner = temporary_owner(it->path().filename().native(), name);
    if (owner && *owner != own && has_ended(*owner)) ::unlink(it->path().c_str());
  }
}

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_system_error();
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

std::error_code last_system_error() noexcept { return {errno, std::generic_category()}; }

CommandError io_error(const std::error_code& error, const fs::path& path) {
  return CommandError::io(error.message() + ": " + path.string());
}

CommandError not_regular_file_error(const fs::path& path) {
  return CommandError::io("pas un fichier ordinaire: " + path.string());
}

bool is_missing(const std::error_code& error) noexcept { return error == std::errc::no_such_file_or_directory; }

Result<std::string> read_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(io_error(last_system_error(), path));
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const auto error = last_system_error();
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
  remove_stale_temporaries(target);
  fs::path temporary;
  const int fd = create_temporary(target, static_cast<mode_t>(options.mode), temporary);
  if (fd < 0) return fail(io_error(last_system_error(), temporary));

  std::error_code error;
  if (options.exact_mode && ::fchmod(fd, static_cast<mode_t>(options.mode)) != 0) error = last_system_error();
  if (!error) error = write_all(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = last_system_error();
  if (::close(fd) != 0 && !error) error = last_system_error();
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = last_system_error();
  if (error) {
    ::unlink(temporary.c_str());
    return fail(io_error(error, target));
  }
  sync_folder(folder);
  return {};
}

Status append_to_file(const fs::path& target, std::string_view bytes) {
  // Without waiting: a FIFO in place of the file would hold the open until a reader came.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return fail(io_error(last_system_error(), target));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const auto error = last_system_error();
    ::close(fd);
    return fail(io_error(error, target));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(not_regular_file_error(target));
  }
  std::error_code error;
  ssize_t written = 0;
  do {
    written = ::write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    error = last_system_error();
  } else if (static_cast<std::size_t>(written) != bytes.size()) {
    error = std::make_error_code(std::errc::no_space_on_device);
  }
  if (::close(fd) != 0 && !error) error = last_system_error();
  if (error) return fail(io_error(error, target));
  return {};
}

}  // namespace orvane::common
