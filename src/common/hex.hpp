#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvane::common {

// Each byte as two lowercase hexadecimal digits, high nibble first.
[[nodiscard]] std::string to_hex(std::span<const std::uint8_t> bytes);
// True for text made only of the digits 0-9 and a-f (lowercase), of exactly `length` characters.
[[nodiscard]] bool is_lower_hex(std::string_view text, std::size_t length);

}  // namespace orvane::common
