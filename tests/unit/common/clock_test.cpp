#include "common/clock.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "fakes/fixed_clock.hpp"

namespace orvane::common {
namespace {

using namespace std::chrono_literals;

using testing::FixedClock;

TEST(Clock, SecondsAndNanosecondsSince1970AreTruncatedAndNeverNegative) {
  struct Case {
    std::chrono::nanoseconds since_epoch;
    std::uint64_t secs;
    std::uint64_t nanos;
  };
  const Case cases[] = {
      {0ns, 0, 0},
      {1999999999ns, 1, 1999999999},
      {1700000000s + 123456789ns, 1700000000, 1700000000123456789},
      {-1ns, 0, 0},
      {-1500ms, 0, 0},
      {-86400s * 365, 0, 0},
  };
  for (const auto& c : cases) {
    const FixedClock clock(c.since_epoch);
    EXPECT_EQ(unix_now_secs(clock), c.secs) << c.since_epoch.count();
    EXPECT_TRUE(unix_now_nanos(clock) == c.nanos) << c.since_epoch.count();
  }
}

TEST(Clock, DecimalTextOfUnsigned128BitNumbers) {
  const u128 two_to_64 = u128{1} << 64;
  EXPECT_EQ(u128_to_decimal(0), "0");
  EXPECT_EQ(u128_to_decimal(10), "10");
  EXPECT_EQ(u128_to_decimal(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(u128_to_decimal(two_to_64), "18446744073709551616");
  EXPECT_EQ(u128_to_decimal(~u128{0}), "340282366920938463463374607431768211455");
}

TEST(Clock, TheDefaultClockIsTheSystemClock) {
  const auto before = std::chrono::system_clock::now();
  const auto seen = system_wall_clock().now();
  const auto after = std::chrono::system_clock::now();
  EXPECT_LE(before, seen);
  EXPECT_LE(seen, after);
  EXPECT_EQ(&system_wall_clock(), &system_wall_clock());
}

}  // namespace
}  // namespace orvane::common
