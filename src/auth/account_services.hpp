#pragma once
// What the accounts and hub services' commands (sign-in, friends, skin, shop, vanish switch,
// news feed) use besides the application handle: their waits, clocks and credential store,
// given here so that tests run them against fakes without sleeping.

#include <chrono>

#include "common/clock.hpp"
#include "common/sleeper.hpp"
#include "core/desktop_settings.hpp"
#include "platform/credentials.hpp"
#include "platform/platform.hpp"

namespace orvane::auth {

struct AccountServices {
  common::Sleeper& sleeper;
  const common::SteadyClock& steady_clock;
  const common::WallClock& wall_clock;
  platform::CredentialStore& credentials;
  const platform::Platform& platform;
  // The limit of one Mojang join attempt.
  std::chrono::milliseconds join_attempt_limit{8000};
  // The player's desktop choices: `social` is read at each `friends` call.
  const core::DesktopSettingsSource& desktop_settings;
};

}  // namespace orvane::auth
