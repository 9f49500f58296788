/*
 * Parses version text into numbers and pre-release identifiers, and orders two parsed versions.
 * Parsing cuts the text from the right: build data first, then the pre-release, and what remains
 * must be exactly three numbers. The comparison relies on what parsing has ensured, namely that
 * numeric identifiers have no leading zeros.
 */
#include "updater/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace orvane::updater {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_characters(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
  });
}

// "0" passes but "01" does not, and a value above 64 bits, such as 18446744073709551616, gives
// none instead of wrapping.
std::optional<std::uint64_t> number(std::string_view text) {
  if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty pieces are kept, so that callers can refuse them: "1..2" gives "1", "" and "2", and an
// empty text gives one empty piece. The pieces are views into `text` and must not outlive its
// characters.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const auto at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Without leading zeros, the longer number is the larger.
    if (a.size() != b.size()) return a.size() <=> b.size();
    // At equal length, character order is number order: "10" comes after "09" would, and "2"
    // against "10" was already settled by length.
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  // Build data goes first because it may itself hold a '-': in "1.0.0+a-b" the dash must not start
  // a pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (const auto piece : split(text.substr(plus + 1), '.')) {
      if (!identifier_characters(piece)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  SemanticVersion version;
  // Only the first dash separates; later ones belong to the identifiers, so "1.0.0-a-b" has the
  // single identifier "a-b".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (const auto piece : split(text.substr(dash + 1), '.')) {
      // The leading-zero rule touches all-digit pieces only: "01" is refused, "01a" is kept.
      if (!identifier_characters(piece) || (all_digits(piece) && !number(piece))) return std::nullopt;
      version.pre_release.emplace_back(piece);
    }
    text = text.substr(0, dash);
  }
  const auto numbers = split(text, '.');
  if (numbers.size() != 3) return std::nullopt;
  const auto major = number(numbers[0]);
  const auto minor = number(numbers[1]);
  const auto patch = number(numbers[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  if (const auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0)
    return order;
  // A release (no pre-release) comes after every pre-release of the same numbers.
  if (a.pre_release.empty() != b.pre_release.empty())
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  // For "alpha" against "alpha.1" one identifier is shared and equal, so the sizes decide, 1
  // against 2, and the first is lower.
  const std::size_t common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (const auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) return order;
  }
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace orvane::updater
