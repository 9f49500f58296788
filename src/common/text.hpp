#pragma once
// Small ASCII text helpers shared across modules. Only ASCII letters change case; other
// bytes, UTF-8 sequences included, compare and copy unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::common {

// The text without the blanks (space, \t, \r, \n, \f, \v) at its two ends.
[[nodiscard]] std::string_view trim_blanks(std::string_view text);
// The text with A-Z turned into a-z.
[[nodiscard]] std::string ascii_lowercase(std::string_view text);
// Equal when ASCII letters are compared without case (digests, schemes, host names).
[[nodiscard]] bool equals_ignoring_case(std::string_view a, std::string_view b);
[[nodiscard]] bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);
// Whether the text holds a space or an ASCII control character (0x00 to 0x1F, 0x7F): such a
// byte has no place in an address handed to a browser or a shell.
[[nodiscard]] bool has_space_or_control(std::string_view text);
// An unsigned 32-bit decimal number: digits only after one optional "+", no sign "-", no
// blank, at most 4294967295; none for anything else (an empty text included).
[[nodiscard]] std::optional<std::uint32_t> read_decimal_u32(std::string_view text);

}  // namespace orvane::common
