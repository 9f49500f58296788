#pragma once
// What a game session leaves in the game folder for its telemetry record: the frame-rate
// summary "vozudadezuzud/session-stats.json" that the game side writes, and four of the
// game's own options from "options.txt". Both are read all or nothing per value, silently.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_read.hpp"

namespace orvane::launch {

[[nodiscard]] std::filesystem::path session_stats_path(const std::filesystem::path& game_folder);

// The text when it is "amd", "intel", "apple", "other" or "nvidia" exactly.
[[nodiscard]] std::optional<std::string> match_gpu_vendor(const std::optional<std::string_view>& vendor);

// The validated stats (members sorted, `stutters_per_min` rounded to the nearest half, `v`
// left out), or none: a missing, non-regular, non-UTF-8 or invalid file, one over 4096 bytes,
// or a member absent or out of its range.
[[nodiscard]] std::optional<common::Json> read_session_stats(const std::filesystem::path& game_folder);
// The same from a text already read.
[[nodiscard]] std::optional<common::Json> read_session_stats_text(std::string_view text);

struct GameOptions {
  std::optional<std::uint32_t> gui_scale;        // guiScale, 0 to 8
  std::optional<std::uint32_t> render_distance;  // renderDistance, 2 to 64
  std::optional<std::uint32_t> max_fps;          // maxFps, 1 to 260
  std::optional<std::uint32_t> graphics;         // graphicsMode, 0 to 3
  friend bool operator==(const GameOptions&, const GameOptions&) = default;
};

// The four options from the first 500 lines of "options.txt" ("key:value", the key exactly
// as written, the value trimmed and read as an unsigned decimal); a later line of a key
// decides, and a value that does not read or lies outside its range makes it absent. The
// file is streamed and never read past those lines (nor past 1 MiB).
[[nodiscard]] GameOptions read_game_options(const std::filesystem::path& game_folder);

// The same from a text already read.
[[nodiscard]] GameOptions read_game_options_text(std::string_view text);

}  // namespace orvane::launch
