#pragma once
// The signed-in player's skin for the page's head drawing: the profile's "textures"
// property on the Mojang session server gives the skin address, which is downloaded from
// the skin-texture host only and handed over as a PNG data URL, so the page never loads
// anything from outside itself. Whenever there is no usable skin the answer is none.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "core/session_state.hpp"

namespace orvane::auth {

inline constexpr std::size_t skin_min_bytes = 4;
inline constexpr std::size_t skin_max_bytes = 262144;

// The ASCII hex digits of `uuid` in order (case kept), when there are exactly 32.
[[nodiscard]] std::optional<std::string> profile_id_digits(std::string_view uuid);

// The skin address with its first "http://" turned into "https://", when it then lies on
// "https://{skin host}/".
[[nodiscard]] std::optional<std::string> usable_skin_url(std::string url, std::string_view skin_host);

// Whether a downloaded body is a skin image the page may get: 4 to 262,144 bytes starting
// with the PNG signature's first four bytes.
[[nodiscard]] bool acceptable_skin(std::string_view image);

// The body of `player_skin`: "data:image/png;base64,..." or none.
[[nodiscard]] common::Result<std::optional<std::string>> player_skin(core::SessionState& state);

}  // namespace orvane::auth
