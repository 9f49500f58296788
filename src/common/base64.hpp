#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /) and '=' padding.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane::common {

// Always padded to a multiple of four characters.
[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string base64_encode(std::string_view bytes);

// The bytes of `text`, or none unless it is exactly the form `base64_encode` writes:
// standard alphabet only, a length that is a multiple of four, padding present and only
// at the end (at most two '='), and the unused low bits of the last symbol zero. White
// space and the URL-safe characters '-' and '_' are refused.
[[nodiscard]] std::optional<std::string> base64_decode_strict(std::string_view text);

}  // namespace orvane::common
