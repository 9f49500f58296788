#pragma once
// UTF-8 text checks for files written by other programs (the game's configuration and crash
// reports), which must not be rewritten or shown unless they are valid text.

#include <cstddef>
#include <string_view>

namespace orvane::common {

// Whether the bytes are valid UTF-8: shortest forms only, no surrogates, nothing above
// U+10FFFF.
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Valid UTF-8 without the Unicode white space (White_Space property) at its two ends.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

// The first `count` characters (code points) of valid UTF-8, never cut inside one.
[[nodiscard]] std::string_view utf8_prefix(std::string_view text, std::size_t count);

}  // namespace orvane::common
