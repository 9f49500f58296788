/*
 * Pins the recommended memory and the upper limit with fixed tables, in megabytes.
 */
#include "launch/game_memory.hpp"

#include <gtest/gtest.h>

namespace orvane::launch {
namespace {

TEST(RecommendedRam, FollowsTheWorkedValues) {
  struct Case {
    std::uint64_t total;
    std::uint64_t min;
    std::uint64_t expected;
  };
  // The rows with a known total fit half of it, raised to min, then capped at 10240 and at the
  // total less 2048. For 8192 and 16384: 4096, raised to 16384, capped to 10240, then to 6144.
  const Case cases[] = {
      {4096, 4096, 2048},   {8192, 4096, 4096},    {12000, 4096, 6000}, {12288, 4096, 6144},
      {16384, 4096, 8192},  {24576, 4096, 10240},  {32768, 4096, 10240}, {0, 4096, 2048},
      {8192, 16384, 6144},  {1000, 0, 0},
      {~std::uint64_t{0}, 0, 10240},
  };
  for (const auto& c : cases)
    EXPECT_EQ(recommended_ram_mb(c.total, c.min), c.expected) << c.total << " " << c.min;
}

// The launcher window's sliders end where the launch stops accepting.
TEST(MaxGameRam, IsTheSlidersUpperEnd) {
  struct Case {
    std::uint64_t total;
    std::uint64_t expected;
  };
  // Results stay between 2048 and 12288, even for the largest 64-bit total.
  const Case cases[] = {
      {16384, 10240}, {6144, 4096}, {3072, 2048}, {0, 2048}, {65536, 12288}, {~std::uint64_t{0}, 12288},
  };
  for (const auto& c : cases) EXPECT_EQ(max_game_ram_mb(c.total), c.expected) << c.total;
}

}  // namespace
}  // namespace orvane::launch
