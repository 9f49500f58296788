#pragma once
// Planning the move of the installation folder: where it would go, whether it stays on its
// volume, how much must be copied and how much space is free. Nothing is changed on disk.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "common/command_error.hpp"
#include "platform/volumes.hpp"

namespace orvane::installation {

struct MovePlan {
  std::filesystem::path target;
  std::uint64_t needed = 0;           // bytes to copy; 0 on the same volume
  std::optional<std::uint64_t> free;  // free bytes where `target` goes
  bool same_disk = false;
};

// True when `a` is `b` or lies inside it, compared lexically ("." and ".." resolved, trailing
// separators ignored, letter case counting, no link followed): Pack2 is not inside Pack, nor
// pack inside Pack.
[[nodiscard]] bool path_starts_with(const std::filesystem::path& a, const std::filesystem::path& b);

// True when the folder lists no entry; false when it has one or cannot be listed.
[[nodiscard]] bool is_dir_empty(const std::filesystem::path& folder);

// Bytes of the regular files below `folder`, symbolic links not followed nor counted.
[[nodiscard]] common::Result<std::uint64_t> tree_size(const std::filesystem::path& folder);

// The plan for moving the installation at `current` to the folder the player picked: a
// non-empty `picked` receives a subfolder "Orvane Valtrek". Refuses a `current` without
// the marker, a relative `picked`, a target inside the installation or holding it, and a
// non-empty target; the same volume is decided by the volume identifiers, `free` is that of
// the target's volume.
[[nodiscard]] common::Result<MovePlan> plan_move(const std::filesystem::path& current,
                                                 const std::filesystem::path& picked, const platform::Volumes& volumes);

}  // namespace orvane::installation
