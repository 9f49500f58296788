/*
 * Checks that the store measures a refresh token in UTF-16 units, drops one that is too long for
 * Windows and survives unreachable credentials. The stores in the first test share one in-memory
 * credentials object, so the Linux part replaces what the Windows part left.
 */
#include "auth/refresh_token.hpp"

#include <gtest/gtest.h>

#include "fakes/memory_credentials.hpp"

namespace orvane::auth {
namespace {

TEST(RefreshTokenStore, WindowsKeepsAtMost1280Utf16UnitsLinuxSetsNoLimit) {
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("é€"), 2u);                // two and three bytes: one unit each
  EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"), 2u);  // beyond the BMP: a surrogate pair

  testing::MemoryCredentials credentials;
  const RefreshTokenStore windows(credentials, platform::windows_platform());
  windows.store("older");
  // One unit too many: the write is dropped without a report and the older token stays. Exactly
  // 1280 is kept.
  windows.store(std::string(1281, 'a'));
  EXPECT_EQ(windows.load(), "older");
  windows.store(std::string(1280, 'b'));
  EXPECT_EQ(windows.load(), std::string(1280, 'b'));
  windows.store(std::string(640, 'c') + std::string(160, 'd') + "\xF0\x9F\x98\x80");  // 640 + 160 + 2 units
  // size() counts bytes, not units: 640 + 160 + 4 makes 804, although the limit saw 802.
  EXPECT_EQ(windows.load()->size(), 804u);

  const RefreshTokenStore linux_store(credentials, platform::linux_platform());
  linux_store.store(std::string(5000, 'e'));
  EXPECT_EQ(linux_store.load(), std::string(5000, 'e'));
  linux_store.remove();
  // Removing a token that is already gone must be harmless.
  linux_store.remove();
  EXPECT_FALSE(linux_store.load());
}

TEST(RefreshTokenStore, AnUnreachableStoreReadsAsNoneAndIgnoresWrites) {
  testing::MemoryCredentials credentials;
  credentials.unavailable = true;
  const RefreshTokenStore store(credentials, platform::linux_platform());
  // Neither call may throw here, as an exception would fail the test.
  store.store("token");
  store.remove();
  EXPECT_FALSE(store.load());
}

}  // namespace
}  // namespace orvane::auth
