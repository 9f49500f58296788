/*
 * Drives the coalescer with a hand-advanced clock and records each batch it hands on. Bytes pile
 * up until an add finds the 100 ms interval elapsed, and flush releases the remainder at once.
 */
#include "updater/progress_coalescer.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "fakes/fake_time.hpp"

namespace orvane::updater {
namespace {

using std::chrono::milliseconds;

TEST(ProgressCoalescer, HandsOnAtMostOncePerIntervalAndEveryByteOnce) {
  testing::FakeTime time;
  std::vector<std::uint64_t> emitted;
  ProgressCoalescer coalescer(time, milliseconds(100), [&](std::uint64_t bytes) { emitted.push_back(bytes); });

  coalescer.add(10);
  time.advance(milliseconds(50));
  coalescer.add(5);
  EXPECT_TRUE(emitted.empty());
  time.advance(milliseconds(50));
  coalescer.add(1);
  EXPECT_EQ(emitted, (std::vector<std::uint64_t>{16}));
  coalescer.add(3);
  coalescer.add(4);
  // A long gap yields one batch, not several: the add of 2 releases 3+4+2=9, and 7 waits for
  // flush.
  time.advance(milliseconds(250));
  coalescer.add(2);
  coalescer.add(7);
  coalescer.flush();
  coalescer.flush();  // nothing held: nothing handed on
  EXPECT_EQ(emitted, (std::vector<std::uint64_t>{16, 9, 7}));
  EXPECT_EQ(std::accumulate(emitted.begin(), emitted.end(), std::uint64_t{0}), 10u + 5 + 1 + 3 + 4 + 2 + 7);
}

}  // namespace
}  // namespace orvane::updater
