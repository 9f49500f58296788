/*
 * Checks that a folder is private to this user, and wraps an flock in an object whose open
 * descriptor is the lock. The folder check has to come first, because try_take creates the file
 * but not its folder.
 */
#include "host/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::host {

common::Expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder) {
  // An existing entry of any kind passes here; the checks below decide whether it will do.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return common::Unexpected("création de " + folder.string() + " impossible : " + std::strerror(errno));
  }
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a folder fails the next test.
  if (::lstat(folder.c_str(), &info) != 0) return common::Unexpected(folder.string() + " : " + std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return common::Unexpected(folder.string() + " n'est pas un dossier");
  if (info.st_uid != ::getuid()) return common::Unexpected(folder.string() + " appartient à un autre utilisateur");
  if ((info.st_mode & 077) != 0) return common::Unexpected(folder.string() + " est ouvert aux autres utilisateurs");
  return {};
}

common::Expected<std::optional<InstanceLock>, std::string> InstanceLock::try_take(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return common::Unexpected("ouverture de " + file.string() + " impossible : " + std::strerror(errno));
  int locked = 0;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return std::optional<InstanceLock>(InstanceLock(fd));
  // Saved first because close may overwrite errno.
  const int error = errno;
  ::close(fd);
  // A lock held elsewhere is a successful call with an empty result, not an error.
  if (error == EWOULDBLOCK) return std::optional<InstanceLock>();
  return common::Unexpected("verrouillage de " + file.string() + " impossible : " + std::strerror(error));
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace orvane::host
