/*
 * Checks that a 60-second sleep ends early when stop was requested beforehand; the 10-second bound
 * leaves room for a slow machine.
 */
#include "common/sleeper.hpp"

#include <gtest/gtest.h>

namespace orvane::common {
namespace {

using namespace std::chrono_literals;

TEST(SystemSleeper, ReturnsAtOnceWhenStopIsRequested) {
  std::stop_source stop;
  stop.request_stop();
  const auto start = std::chrono::steady_clock::now();
  system_sleeper().sleep_for(std::chrono::milliseconds(60000), stop.get_token());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace
}  // namespace orvane::common
