#pragma once
// The commands of the accounts and hub services: sign-in and sign-out, friends, skin,
// shop, vanish switch and the news feed. Their waits, clocks and credential store are
// given here, so that tests run them against fakes without sleeping.

#include <chrono>
#include <functional>

#include "common/clock.hpp"
#include "common/sleeper.hpp"
#include "lib/command_registry.hpp"
#include "platform/credentials.hpp"
#include "platform/platform.hpp"

namespace orvane::lib {

struct AccountServices {
  common::Sleeper& sleeper;
  const common::SteadyClock& steady_clock;
  const common::WallClock& wall_clock;
  platform::CredentialStore& credentials;
  const platform::Platform& platform;
  // The limit of one Mojang join attempt.
  std::chrono::milliseconds join_attempt_limit{8000};
  // The desktop setting `social`, read at each `friends` call.
  std::function<bool()> social_enabled;
};

// The process's own: real waits and clocks, the desktop's credential store, this platform.
[[nodiscard]] AccountServices system_account_services();

// Registers login_begin, login_finish, login_restore, login_cancel, logout, friends,
// player_skin, shop_catalog, shop_grades, shop_buy, vanish_choice, set_vanish and
// launcher_feed. The sign-in's cancel switch is shared by the commands registered here;
// the returned function sets it, as `login_cancel` does (for the exit of the process).
[[nodiscard]] std::function<void()> register_account_commands(CommandRegistry& registry, AccountServices services);

}  // namespace orvane::lib
