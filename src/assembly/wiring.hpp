#pragma once
// The one place where the product's rooms meet: each room's services, with every seam of the
// core answered by the room that owns the behaviour (the launch's game probe for the
// installation, the desktop's windows and settings for the launch and the friends list, the
// bridge for the tool windows' topics).

#include <memory>

#include "auth/account_services.hpp"
#include "bridge/bridge.hpp"
#include "core/app.hpp"
#include "installation/install_services.hpp"
#include "launch/launch_commands.hpp"

namespace orvane::assembly {

[[nodiscard]] auth::AccountServices product_account_services();
[[nodiscard]] installation::InstallServices product_install_services();
[[nodiscard]] launch::LaunchServices product_launch_services();
// The game bridge answers the tool windows' topic watching and, once the listener is open,
// serves the game on the runtime's Asio context.
void wire_bridge(core::App& app, std::shared_ptr<bridge::Bridge> bridge);

}  // namespace orvane::assembly
