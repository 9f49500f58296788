/*
 * Opens a path, checks the opened descriptor and reads it into memory under a byte limit. The type
 * and size checks use the descriptor rather than the path, so they concern the very file that is
 * then read, even if the path is replaced meanwhile. Failures return early, and the descriptor's
 * owner closes it on the way out.
 */
#include "common/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files.hpp"

namespace orvane::common {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t read_block = 65536;

// Sole owner of the descriptor: copying is deleted so that it is closed only once.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

CommandError too_large(std::size_t max_bytes, const fs::path& path) {
  return CommandError::io("fichier de plus de " + std::to_string(max_bytes) + " octets: " + path.string());
}

}  // namespace

Result<RegularFile> read_regular_file(const fs::path& path, std::size_t max_bytes, LinkUse links) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == LinkUse::refuse ? O_NOFOLLOW : 0);
  const Descriptor fd(::open(path.c_str(), flags));
  if (fd.get() < 0) return fail(io_error(last_system_error(), path));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail(io_error(last_system_error(), path));
  if (!S_ISREG(info.st_mode)) return fail(not_regular_file_error(path));
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > max_bytes) return fail(too_large(max_bytes, path));

  RegularFile file{std::string(), static_cast<fs::perms>(info.st_mode) & fs::perms::all};
  file.bytes.reserve(static_cast<std::size_t>(info.st_size));
  // The file may grow while it is read: one byte past the limit is enough to refuse it.
  char buffer[read_block];
  for (;;) {
    // With a limit of 10 and 10 bytes read, room is 1: end of file accepts the content, another
    // byte makes 11 and is refused. The check after each append keeps this subtraction from
    // wrapping.
    const std::size_t room = max_bytes - file.bytes.size() + 1;
    const ssize_t got = ::read(fd.get(), buffer, std::min(room, sizeof buffer));
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(io_error(last_system_error(), path));
    }
    if (got == 0) break;
    file.bytes.append(buffer, static_cast<std::size_t>(got));
    if (file.bytes.size() > max_bytes) return fail(too_large(max_bytes, path));
  }
  return file;
}

}  // namespace orvane::common
