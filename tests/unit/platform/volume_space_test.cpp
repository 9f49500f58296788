/*
 * Checks that writable space is f_bavail times f_frsize, leaving out the reserved blocks that
 * f_bfree also counts.
 */
#include "platform/linux/volume_space.hpp"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

TEST(VolumeSpace, TheSuperusersReserveIsNotThePlayers) {
  struct statvfs info {};
  info.f_frsize = 4096;
  info.f_bfree = 1000;
  info.f_bavail = 950;
  EXPECT_EQ(writable_bytes(info), 950u * 4096u);
}

}  // namespace
}  // namespace orvane::platform
