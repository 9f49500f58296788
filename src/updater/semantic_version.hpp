#pragma once
// Semantic versions (MAJOR.MINOR.PATCH, an optional pre-release after '-', optional build
// data after '+') and their precedence: the launcher offers an update only to a release
// whose version comes strictly after its own.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::updater {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // The dot-separated identifiers after '-'; empty for a release.
  std::vector<std::string> pre_release;
  // Build data takes no part in precedence, and is not kept.
};

// The version, or none unless `text` is a valid semantic version: three numbers without
// leading zeros, identifiers of [0-9A-Za-z-] that are not empty, numeric pre-release
// identifiers without leading zeros.
[[nodiscard]] std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Precedence: the numbers in order; a pre-release comes before its release; pre-release
// identifiers compare one by one (numeric ones as numbers and below alphanumeric ones,
// others in ASCII order), and a shorter list that is a leading part of the other is lower.
[[nodiscard]] std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace orvane::updater
