#pragma once
// UTF-8 text checks for files written by other programs (the game's configuration and crash
// reports), which must not be rewritten or shown unless they are valid text.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::common {

// Whether the bytes are valid UTF-8: shortest forms only, no surrogates, nothing above
// U+10FFFF.
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Valid UTF-8 without the Unicode white space (White_Space property) at its two ends.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

// Appends `bytes` to `out` with each invalid sequence replaced by U+FFFD: a byte that cannot
// start a character alone, a character cut short or ill-formed by the longest start of it
// that could still have been valid (so "\xE2\x82" is one replacement, "\xED\xA0" two).
void append_utf8_lossy(std::string& out, std::string_view bytes);

// How many bytes at the end of `bytes` start a character that more bytes could complete
// (0 to 3): a reader handing text on in pieces keeps them for its next piece.
[[nodiscard]] std::size_t incomplete_utf8_tail(std::string_view bytes);

// The first `count` characters (code points) of valid UTF-8, never cut inside one.
[[nodiscard]] std::string_view utf8_prefix(std::string_view text, std::size_t count);

}  // namespace orvane::common
