#pragma once
// What the move of an installation asks of the file systems: which volume a path lies on
// and how much space is free there. A path that does not exist yet is answered for its
// nearest existing ancestor, the folder it would be created in.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace orvane::platform {

class Volumes {
 public:
  virtual ~Volumes() = default;
  // An identifier equal for two paths exactly when they lie on the same volume (the device
  // number); none when no ancestor can be examined.
  [[nodiscard]] virtual std::optional<std::uint64_t> volume_of(const std::filesystem::path& path) const = 0;
  // Free bytes of that volume that the player may write (the superuser's reserve left out,
  // quotas not considered); none when unknown.
  [[nodiscard]] virtual std::optional<std::uint64_t> free_bytes(const std::filesystem::path& path) const = 0;
};

// The running machine's file systems.
[[nodiscard]] const Volumes& system_volumes();

}  // namespace orvane::platform
