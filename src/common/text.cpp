/*
 * Trims, compares and reads text byte by byte without consulting the locale, so results don't vary
 * with the player's system. The two comparisons fold case through one shared helper and allocate
 * nothing.
 */
#include "common/text.hpp"

#include <algorithm>

namespace orvane::common {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blanks);
  // Text made of blanks alone ends here; past this point a last non-blank is sure to exist, so the
  // length below cannot wrap.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string ascii_lowercase(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
  return lowered;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

bool has_space_or_control(std::string_view text) {
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and pass
  // for control characters.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

std::optional<std::uint32_t> read_decimal_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // Checked after the sign is removed, so a lone "+" is refused too.
  if (text.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps the 64-bit total from overflowing however long the text is:
    // "4294967296" fails at its last digit, while leading zeros do no harm.
    if (number > 0xFFFF'FFFFULL) return std::nullopt;
  }
  return static_cast<std::uint32_t>(number);
}

}  // namespace orvane::common
