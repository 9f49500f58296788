#include "common/control_characters.hpp"

#include <algorithm>

namespace orvane::common {

bool is_control_character(char c) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

bool has_control_character(std::string_view text) noexcept {
  return std::ranges::any_of(text, is_control_character);
}

}  // namespace orvane::common
