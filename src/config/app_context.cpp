/*
 * Assembles the launcher's configuration from constants, build macros and the settings in force.
 * make_context is the entry point: it refuses an empty page first, then fills in identity, window,
 * policy and update settings, and refers to the asset table without copying it.
 */
#include "config/app_context.hpp"

#include <cstdlib>
#include <stdexcept>

#include "common/settings.hpp"
#include "common/url.hpp"

namespace orvane::config {

WindowConfig main_window_config() {
  WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = "Orvane Valtrek";
  // The initial size has to stay within the limits below: 1200 lies between 980 and 1600, 720
  // between 620 and 1000.
  window.width = 1200;
  window.height = 720;
  window.min_width = 980;
  window.min_height = 620;
  window.max_width = 1600;
  window.max_height = 1000;
  window.resizable = true;
  window.maximizable = false;
  window.minimizable = true;
  window.closable = true;
  window.decorations = false;
  window.shadow = true;
  window.visible = true;
  window.focus = true;
  return window;
}

std::string configured_security_policy() {
  // There is no script-src here; scripts would fall back to default-src until the digests of the
  // page's scripts are added when a document is served.
  return "default-src 'self'; "
         "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
         "font-src 'self' https://fonts.gstatic.com; "
         "img-src 'self' data: https:; "
         "connect-src ipc: http://ipc.localhost";
}

AppContext make_context(const AssetTable& assets) {
#ifdef ORVANE_TEST_HOOKS
  if (std::getenv("ORVANE_FAIL_CONTEXT") != nullptr) throw std::runtime_error("échec demandé par ORVANE_FAIL_CONTEXT");
#endif
  if (assets.assets.empty()) throw std::runtime_error("la page intégrée est vide");

  const auto settings = common::current_settings();
  AppContext context;
  context.identity = {"Orvane Valtrek",          ORVANE_VERSION,   ORVANE_APP_ID,
                      "Orvane Valtrek Launcher", "Orvane Valtrek", "launcher"};
  context.windows.push_back(main_window_config());
  context.security_policy = configured_security_policy();
  context.deep_link_schemes = {"orvane"};
  // The double-brace placeholders pass through the join untouched.
  context.updater.endpoint = common::join_url(
      settings->hub, "/v1/launcher/latest?target={{target}}&arch={{arch}}&current={{current_version}}");
  context.updater.public_key = settings->updater_public_key;
  // Only the address is kept, so the table must outlive the context and its copies.
  context.assets = &assets;
  return context;
}

}  // namespace orvane::config
