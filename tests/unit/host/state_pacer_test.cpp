#include "host/state_pacer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace orvane::host {
namespace {

using namespace std::chrono_literals;
using Outcome = std::variant<std::string, StatePacer::Clock::duration>;

TEST(StatePacer, DeliversTheNewestStateAtMostOnceAFrame) {
  StatePacer pacer;
  const StatePacer::Clock::time_point start{};
  // The first state goes at once.
  EXPECT_TRUE(pacer.offer("1"));
  EXPECT_EQ(pacer.flush(start), Outcome("1"));
  // Within the frame, later states replace each other; one flush was asked for.
  EXPECT_TRUE(pacer.offer("2"));
  EXPECT_FALSE(pacer.offer("3"));
  EXPECT_EQ(pacer.flush(start + 5ms), Outcome(StatePacer::Clock::duration(11ms)));
  EXPECT_FALSE(pacer.offer("4"));
  EXPECT_EQ(pacer.flush(start + 16ms), Outcome("4"));
  // After a quiet while, the next state goes at once again.
  EXPECT_TRUE(pacer.offer("null"));
  EXPECT_EQ(pacer.flush(start + 1s), Outcome("null"));
}

}  // namespace
}  // namespace orvane::host
