#pragma once
// The lock that makes one process the running launcher: an exclusive `flock` on a file in
// the user's private instance folder, held for the life of the process. The kernel drops
// it when the process ends, however it ends, so a crashed launcher never blocks the next
// start. Its descriptor is close-on-exec: a restart in place gives the lock up with the old
// image and the new image takes it again. The file is never removed, so that every start
// locks the same file (a removed and re-created file would be a second, free lock).

#include <filesystem>
#include <optional>
#include <string>

#include "common/expected.hpp"

namespace orvane::host {

// Makes `folder` (mode 0700) when missing, then checks that it is a real folder (not a
// symbolic link), owned by this user and closed to everyone else. Fails with the reason.
[[nodiscard]] common::Expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder);

class InstanceLock {
 public:
  // Takes the lock on `file` (created 0600 when missing) without waiting. Returns none
  // when another process, or another descriptor of this one, holds it; fails with the
  // reason when the file cannot be opened or locked.
  [[nodiscard]] static common::Expected<std::optional<InstanceLock>, std::string> try_take(
      const std::filesystem::path& file);

  InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstanceLock& operator=(InstanceLock&&) = delete;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // Gives the lock up.
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace orvane::host
