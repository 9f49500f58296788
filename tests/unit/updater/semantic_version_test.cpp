/*
 * Checks version parsing and ordering together: a table of pairs goes through the parser and the
 * comparison, then a list of malformed texts must fail to parse.
 */
#include "updater/semantic_version.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::updater {
namespace {

// Reduces the comparison to -1, 0 or 1 so that the table can hold plain integers.
int order(const std::string& a, const std::string& b) {
  const auto left = parse_semantic_version(a);
  const auto right = parse_semantic_version(b);
  EXPECT_TRUE(left && right) << a << " / " << b;
  const auto result = compare_versions(*left, *right);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

TEST(SemanticVersion, OrdersByNumbersThenPreRelease) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // The last row uses 2^64-1 and 2^64-2 as major numbers, which a signed or floating-point
  // comparison could misorder or treat as equal.
  const Case cases[] = {
      {"1.2.9", "1.2.9", 0},
      {"1.2.10", "1.2.9", 1},  // numbers, not text
      {"1.3.0", "1.2.99", 1},
      {"2.0.0", "1.99.99", 1},
      {"1.2.8", "1.2.9", -1},
      {"1.3.0-beta.1", "1.3.0", -1},  // a pre-release comes before its release
      {"1.3.0-beta.1", "1.2.9", 1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numeric below alphanumeric
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},      // numeric identifiers as numbers
      {"1.0.0-beta.11", "1.0.0-rc.1", -1},
      {"1.2.9+build.5", "1.2.9", 0},  // build data takes no part
      {"18446744073709551615.0.0", "18446744073709551614.9.9", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(SemanticVersion, RefusesWhatIsNotOne) {
  // The final text is 2^64, one past the largest accepted major number above, so overflow must be
  // refused rather than wrap to 0.
  for (const char* text : {"", "1.2", "1.2.9.1", "v1.2.9", "01.2.9", "1.02.9", "1.2.9-", "1.2.9-beta..1", "1.2.9-01",
                           "1.2.9+", "1.2.9-bêta", " 1.2.9", "1.2.-9", "18446744073709551616.0.0"}) {
    EXPECT_FALSE(parse_semantic_version(text)) << text;
  }
}

}  // namespace
}  // namespace orvane::updater
