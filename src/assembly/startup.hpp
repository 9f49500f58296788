#pragma once
// What the launcher does once its window exists, and when it is started a second time.

#include <span>
#include <string>
#include <string_view>

#include "core/app.hpp"

namespace orvane::assembly {

// The setup hook: called once by the host on the main thread after it opened the
// configured windows. Starts the background work in its fixed order and never fails; a
// step that cannot start says so on standard error and the launcher goes on without it.
void setup_app(core::App& app);

// Opens the game bridge listener, records `BridgeEndpoint` with a fresh token and starts
// serving the game through the `serve_bridge` seam. On
// failure prints "lien avec le jeu indisponible : <cause>" (unless only the port could not
// be read) and leaves the endpoint absent.
void open_bridge(core::App& app);

// A second start handed over its command line: a lone deep link of `schemes` is raised as
// the "deep-link://new-url" event (payload: the list of that one link) and handed to
// `app.deep_links`, then `main` is shown, unminimized and focused, link or not. The working
// folder is not used.
void on_second_instance(core::App& app, std::span<const std::string> args, std::string_view cwd,
                        std::span<const std::string> schemes);

}  // namespace orvane::assembly
