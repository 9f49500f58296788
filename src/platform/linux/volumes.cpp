/*
 * Answers each question about a path by climbing to an entry that stat accepts and asking the
 * kernel about that entry. stat gives the device number, statvfs the block counts, which
 * writable_bytes turns into bytes.
 */
#include "platform/volumes.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/linux/volume_space.hpp"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

// The path itself or its nearest ancestor that exists.
fs::path nearest_existing(const fs::path& path) {
  // Normalising works on the text alone. The climb stops at the root, which has no relative part
  // left; a relative path of which nothing exists shrinks to the empty path, on which stat and
  // statvfs fail, so both queries answer none.
  fs::path probe = path.lexically_normal();
  struct stat info {};
  while (::stat(probe.c_str(), &info) != 0 && probe.has_relative_path()) probe = probe.parent_path();
  return probe;
}

class SystemVolumes final : public Volumes {
 public:
  [[nodiscard]] std::optional<std::uint64_t> volume_of(const fs::path& path) const override {
    struct stat info {};
    if (::stat(nearest_existing(path).c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_dev);
  }

  [[nodiscard]] std::optional<std::uint64_t> free_bytes(const fs::path& path) const override {
    struct statvfs info {};
    if (::statvfs(nearest_existing(path).c_str(), &info) != 0) return std::nullopt;
    return writable_bytes(info);
  }
};

}  // namespace

std::uint64_t writable_bytes(const struct statvfs& info) noexcept {
  // Widened before the multiplication, so that the product is computed in 64 bits even where the
  // fields are narrower: 2,000,000 blocks of 4096 bytes make 8,192,000,000, which 32 bits cannot
  // hold.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

const Volumes& system_volumes() {
  static const SystemVolumes volumes;
  return volumes;
}

}  // namespace orvane::platform
