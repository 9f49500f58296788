/*
 * Pins how version texts become number lists and how two versions compare through them. The text
 * is cut at the first hyphen and split at dots, and a piece that is not a number counts as 0.
 */
#include "install_record/version_order.hpp"

#include <gtest/gtest.h>

namespace orvane::install_record {
namespace {

using Numbers = std::vector<std::uint64_t>;

TEST(VersionOrder, ParsesNumbersBeforeTheFirstHyphen) {
  struct Case {
    const char* version;
    Numbers numbers;
  };
  // 18446744073709551615 is the largest 64-bit value; one more does not fit and gives 0, not a
  // wrapped or capped number. An empty text still yields one 0.
  const Case cases[] = {
      {"1.10.2", {1, 10, 2}},
      {"1.2.x", {1, 2, 0}},
      {"1.2.0-rc1", {1, 2, 0}},
      {"1.2-rc.5", {1, 2}},
      {"v1.2", {0, 2}},
      {"+5", {5}},
      {"+", {0}},
      {"++5", {0}},
      {"1..2", {1, 0, 2}},
      {"", {0}},
      {"-1", {0}},
      {"18446744073709551615", {18446744073709551615ULL}},
      {"18446744073709551616.1", {0, 1}},
      {" 1", {0}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version_numbers(c.version), c.numbers) << c.version;
}

TEST(VersionOrder, ComparesNumberByNumber) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  // When one list is the start of the other, the shorter is less: {1, 2} comes before {1, 2, 0}. A
  // suffix does not count, so "1.2.0-beta" and "1.2.0" are equal.
  const Case cases[] = {
      {"1.9", "1.10", true},          {"1.2", "1.2.0", true},       {"1.2.0-beta", "1.2.1", true},
      {"1.2.0", "1.2.0-beta", false}, {"1.2.0-beta", "1.2.0", false}, {"2.0", "1.99", false},
      {"1.10.0", "1.10.0", false},    {"1.9.5", "1.10.0", true},    {"1.10.0", "1.9.5", false},
  };
  for (const auto& c : cases) EXPECT_EQ(version_less_than(c.a, c.b), c.less) << c.a << " < " << c.b;
}

}  // namespace
}  // namespace orvane::install_record
