/*
 * Builds the service bundles that the command registrations take and fills the application's two
 * bridge callbacks. Filling them starts nothing: `open_bridge` records the endpoint and listener,
 * then calls `serve_bridge`. `wire_bridge` must therefore run before the setup hook, or the
 * listener opens with nobody to serve it.
 */
#include "assembly/wiring.hpp"

#include "bridge/bridge_server.hpp"
#include "desktop/desktop_settings.hpp"
#include "desktop/tool_windows.hpp"
#include "launch/running_game.hpp"

namespace orvane::assembly {

// The bundle holds mostly references, so the clocks, sleeper and stores must outlive every command
// registered with it.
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

void wire_bridge(core::App& app, std::shared_ptr<bridge::Bridge> bridge) {
  app.set_topic_watched = [bridge](std::string_view topic, bool watched) { bridge->set_topic_watched(topic, watched); };
  app.serve_bridge = [&app, bridge] {
    auto* io = app.tasks.asio_context();
    if (io == nullptr || !app.bridge_listener || !app.bridge_endpoint) return;
    platform::BridgeListener listener = std::move(*app.bridge_listener);
    // Moving out of the optional leaves it engaged, so without this reset a second call would pass
    // the check above and serve a moved-from listener.
    app.bridge_listener.reset();
    // The accept loop holds the server for as long as it runs.
    (void)bridge::serve_bridge(*io, std::move(listener), app.bridge_endpoint->token, bridge);
  };
}

}  // namespace orvane::assembly
