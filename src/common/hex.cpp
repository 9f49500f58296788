/*
 * Turns bytes into lowercase hexadecimal text and checks that a text has that form and an expected
 * length.
 */
#include "common/hex.hpp"

#include <algorithm>

namespace orvane::common {

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // For 0x3f, the shift gives 3 and the mask gives 15: "3f".
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0f]);
  }
  return text;
}

bool is_lower_hex(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace orvane::common
