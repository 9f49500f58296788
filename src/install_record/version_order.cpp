/*
 * Compares versions as number lists, so "1.9" comes before "1.10" although it sorts after it as
 * text.
 */
#include "install_record/version_order.hpp"

#include <charconv>

namespace orvane::install_record {
namespace {

std::uint64_t piece_value(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return 0;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // from_chars takes no sign of its own, so "++1" and "+-1" stop at once and read as 0.
  if (error != std::errc() || end != piece.data() + piece.size()) return 0;
  return value;
}

}  // namespace

std::vector<std::uint64_t> parse_version_numbers(std::string_view version) {
  // Without a '-', `find` gives npos and the whole text is kept. "1.10.0-rc.1" loses "-rc.1"
  // before the split, so the dot in its tag adds no number.
  version = version.substr(0, version.find('-'));
  std::vector<std::uint64_t> numbers;
  for (;;) {
    const auto dot = version.find('.');
    numbers.push_back(piece_value(version.substr(0, dot)));
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return numbers;
}

bool version_less_than(std::string_view a, std::string_view b) {
  return parse_version_numbers(a) < parse_version_numbers(b);
}

}  // namespace orvane::install_record
