#include "assembly/startup.hpp"

#include <cstdio>

#include "assembly/wiring.hpp"
#include "common/ids.hpp"
#include "common/json_write.hpp"
#include "core/deep_link.hpp"
#include "desktop/notifier.hpp"
#include "desktop/tray.hpp"
#include "desktop/window_geometry.hpp"
#include "launch/launch_commands.hpp"
#include "support/support_link.hpp"

namespace orvane::assembly {

void open_bridge(core::App& app) {
  auto listener = platform::open_bridge_listener();
  if (!listener) {
    if (listener.error().report)
      std::fprintf(stderr, "lien avec le jeu indisponible : %s\n", listener.error().text.c_str());
    return;
  }
  auto token = common::new_bridge_token();
  if (!token) {
    // The listener closes with `listener`: without a token no game could prove itself.
    std::fprintf(stderr, "lien avec le jeu indisponible : %s\n", token.error().c_str());
    return;
  }
  app.bridge_endpoint = core::BridgeEndpoint{listener->port(), std::move(*token)};
  app.bridge_listener.emplace(std::move(*listener));
  if (app.serve_bridge) app.serve_bridge();
}

void setup_app(core::App& app) {
  // In order: support deep links, tray icon, pack-update notifier, game bridge, saved
  // geometry of `main`, window-state saver, adoption of a running game.
  support::register_support_deep_link(app);
  if (auto tray = desktop::create_tray(app); !tray) {
    std::fprintf(stderr, "icône de notification indisponible : %s\n", tray.error().c_str());
  }
  // A long-lived loop on its own blocking-pool thread; its pauses are cut short at exit.
  app.tasks.post_blocking([&app] {
    desktop::run_update_notifier(app, desktop::hub_notifier_sources(), *app.background_sleeper,
                                 app.background_stop.get_token());
  });
  open_bridge(app);
  desktop::restore_main_window(app);
  desktop::start_window_state_saver(app, *app.background_sleeper);
  app.tasks.post_blocking([] { launch::adopt_running_game(product_launch_services()); });
}

void on_second_instance(core::App& app, std::span<const std::string> args, std::string_view /*cwd*/,
                        std::span<const std::string> schemes) {
  if (auto link = core::link_from_command_line(args, schemes)) {
    common::OrderedJson payload = common::OrderedJson::array({*link});
    app.host.emit_event(core::deep_link_event, common::write_compact(payload));
    if (app.deep_links) app.deep_links(std::span(&*link, 1));
  }
  app.host.show_window("main");
}

}  // namespace orvane::assembly
