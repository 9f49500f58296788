#include "common/control_characters.hpp"

namespace orvane::common {
namespace {

// U+0080 to U+009F are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
bool starts_c1_control(std::string_view text) noexcept {
  return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xc2 &&
         static_cast<unsigned char>(text[1]) >= 0x80 && static_cast<unsigned char>(text[1]) <= 0x9f;
}

// U+2028 and U+2029 are 0xE2 0x80 0xA8 and 0xE2 0x80 0xA9.
bool starts_separator(std::string_view text) noexcept {
  return text.starts_with("\xe2\x80\xa8") || text.starts_with("\xe2\x80\xa9");
}

}  // namespace

bool is_control_character(char c) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

bool has_control_character(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::string_view rest = text.substr(at);
    if (is_control_character(rest.front()) || starts_c1_control(rest) || starts_separator(rest)) return true;
  }
  return false;
}

}  // namespace orvane::common
