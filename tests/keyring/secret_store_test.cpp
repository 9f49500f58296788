// The credential store against the desktop's Secret Service. CTest runs the SecretService
// suite inside tests/with-keyring (a private bus with an unlocked gnome-keyring) and the
// NoSecretService suite with a session bus address that leads nowhere.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "auth/refresh_token.hpp"
#include "fakes/test_dirs.hpp"
#include "platform/credentials.hpp"

namespace orvane::platform {
namespace {

TEST(SecretService, StoresReadsReplacesAndDeletesTheRefreshToken) {
  const auth::RefreshTokenStore tokens(system_credential_store(), linux_platform());
  tokens.remove();
  EXPECT_FALSE(tokens.load());
  tokens.store("first-refresh-token");
  EXPECT_EQ(tokens.load(), "first-refresh-token");
  tokens.store("second-refresh-token");
  EXPECT_EQ(tokens.load(), "second-refresh-token");
  // One entry per service and account: another account's secret is apart.
  ASSERT_TRUE(system_credential_store().write(auth::refresh_token_service, "another-account", "other"));
  EXPECT_EQ(tokens.load(), "second-refresh-token");
  tokens.remove();
  EXPECT_FALSE(tokens.load());
  EXPECT_EQ(system_credential_store().read(auth::refresh_token_service, "another-account"), "other");
  EXPECT_TRUE(system_credential_store().remove(auth::refresh_token_service, "another-account"));
  EXPECT_FALSE(system_credential_store().remove(auth::refresh_token_service, "another-account"));
}

TEST(NoSecretService, NothingIsStoredAnywhereAndOneLineSaysSo) {
  testing::TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  const auth::RefreshTokenStore tokens(system_credential_store(), linux_platform());

  ::testing::internal::CaptureStderr();
  tokens.store("secret-refresh-token");
  const auto loaded = tokens.load();
  tokens.remove();
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_FALSE(loaded);
  EXPECT_EQ(said, "trousseau indisponible : la connexion ne sera pas mémorisée\n");
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

}  // namespace
}  // namespace orvane::platform
