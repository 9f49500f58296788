#include "assembly/wiring.hpp"

#include "desktop/desktop_settings.hpp"
#include "desktop/tool_windows.hpp"
#include "launch/running_game.hpp"

namespace orvane::assembly {

auth::AccountServices product_account_services() {
  return auth::AccountServices{.sleeper = common::system_sleeper(),
                               .steady_clock = common::system_steady_clock(),
                               .wall_clock = common::system_wall_clock(),
                               .credentials = platform::system_credential_store(),
                               .platform = platform::current_platform(),
                               .join_attempt_limit = std::chrono::milliseconds(8000),
                               .desktop_settings = desktop::desktop_settings_file()};
}

installation::InstallServices product_install_services() {
  return installation::InstallServices{.game = launch::system_game_probe()};
}

launch::LaunchServices product_launch_services() {
  return launch::system_launch_services(desktop::desktop_game_windows(), desktop::desktop_settings_file());
}

}  // namespace orvane::assembly
