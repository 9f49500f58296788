#include "minecraft/destination.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "common/text.hpp"

namespace orvane::minecraft {
namespace {

// What the open file at the destination is; sets the mode of an expected executable.
common::Result<Presence> judge(int fd, const std::filesystem::path& dest, std::string_view sha1, bool make_executable) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode))
      return common::fail(common::io_error(std::make_error_code(std::errc::is_a_directory), dest));
    return Presence::to_fetch;
  }
  auto digest = common::descriptor_digest_hex(fd, common::DigestKind::sha1);
  if (!digest || !common::equals_ignoring_case(*digest, sha1)) return Presence::to_fetch;
  if (make_executable && ::fchmod(fd, 0755) != 0)
    return common::fail(common::io_error(common::last_system_error(), dest));
  return Presence::in_place;
}

}  // namespace

common::Result<Presence> check_destination(const std::filesystem::path& dest, std::string_view sha1,
                                           bool make_executable) {
  // Without O_NOFOLLOW a link would be judged (and its target's mode set) as if it were the
  // file; without O_NONBLOCK a FIFO would hold this open until a writer came.
  const int fd = ::open(dest.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Presence::to_fetch;
  auto presence = judge(fd, dest, sha1, make_executable);
  ::close(fd);
  return presence;
}

common::Result<int> create_part(const std::filesystem::path& part) {
  if (::unlink(part.c_str()) != 0 && errno != ENOENT)
    return common::fail(common::io_error(common::last_system_error(), part));
  const int fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return common::fail(common::io_error(common::last_system_error(), part));
  return fd;
}

}  // namespace orvane::minecraft
