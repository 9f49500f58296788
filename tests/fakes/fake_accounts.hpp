#pragma once
// The account side of the fake world on one FakeHttpsServer: Microsoft's device-code and
// token endpoints, Xbox Live user authentication, XSTS, Minecraft services login and
// profile, the Mojang session join and profile (with a textures property), the skin host,
// and the hub's session, feed, friends, catalogue, grades and checkout. Every path answers
// the happy road by default; a test replaces one with `server.on(...)`.

#include <cstdint>
#include <string>

#include "fakes/fake_https_server.hpp"

namespace orvane::testing {

struct FakeAccountsPlayer {
  std::string name = "Alex_Orvane";
  std::string uuid = "0123abcd-4567-89ef-0123-456789abcdef";  // as Minecraft services gives it
};

struct FakeAccountsOptions {
  // Device-code polls answered "authorization_pending" before the grant, with this interval
  // in seconds: a person then sees the sign-in screen before it is approved.
  int pending_polls = 0;
  int interval_secs = 1;
};

class FakeAccounts {
 public:
  // Answers every account path on `server`, which must outlive every request.
  explicit FakeAccounts(FakeHttpsServer& server, FakeAccountsPlayer player = {}, FakeAccountsOptions options = {});

  // The tokens the fake hands out.
  static constexpr const char* user_code = "ABCD-EFGH";
  static constexpr const char* device_code = "fake-device-code";
  static constexpr const char* microsoft_access = "fake-microsoft-access";
  static constexpr const char* xbox_token = "fake-xbox-token";
  static constexpr const char* xsts_token = "fake-xsts-token";
  static constexpr const char* user_hash = "fake-user-hash";
  static constexpr const char* minecraft_access = "fake-minecraft-access";
  // The device grant answers this refresh token; each refresh grant answers the next one
  // ("fake-refresh-2", "fake-refresh-3", ...).
  static constexpr const char* first_refresh = "fake-refresh-1";

  [[nodiscard]] const FakeAccountsPlayer& player() const noexcept { return player_; }
  // The skin the profile's textures point at (a small PNG).
  [[nodiscard]] static std::string skin_png();
  // The path of the skin on the server.
  static constexpr const char* skin_path = "/textures/skin/alex.png";

  // The settings overrides pointing every account and hub address at the server (skin and
  // checkout hosts included) with the shared test CA, as the JSON of an $ORVANE_SETTINGS file.
  [[nodiscard]] std::string settings_json() const;
#ifdef ORVANE_TEST_HOOKS
  // The same applied to the settings in force.
  void use_in_settings() const;
#endif

 private:
  FakeHttpsServer& server_;
  FakeAccountsPlayer player_;
};

}  // namespace orvane::testing
