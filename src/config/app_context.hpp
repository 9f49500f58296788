#pragma once
// The application's built-in configuration: identity, the launcher window, the page's
// security policy, the deep-link scheme, the self-update settings, and the embedded page.
// Nothing in it can be changed by the player or by a file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.hpp"

namespace orvane::config {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  std::string authors;
  std::string package_name;
};

struct WindowConfig {
  std::string label;
  std::string url;  // relative to the page's origin
  std::string title;
  int width = 0, height = 0;  // initial inner size, logical pixels
  int min_width = 0, min_height = 0;
  int max_width = 0, max_height = 0;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool visible = true;
  bool focus = true;
};

struct UpdaterSettings {
  // "{{target}}", "{{arch}}" and "{{current_version}}" are filled in at check time.
  std::string endpoint;
  std::string public_key;  // standard Base64 of a minisign public-key file
};

struct AppContext {
  Identity identity;
  std::vector<WindowConfig> windows;  // created by the host when the event loop starts
  std::string security_policy;        // before the documents' script digests are added
  std::vector<std::string> deep_link_schemes;
  UpdaterSettings updater;
  const AssetTable* assets = nullptr;
};

// The scheme under which the host serves the asset table; the page's origin is
// "<scheme>://localhost".
inline constexpr std::string_view asset_scheme = "orvane-app";
inline constexpr std::string_view asset_origin = "orvane-app://localhost";

// The launcher window `main` as configured.
[[nodiscard]] WindowConfig main_window_config();

// The configured policy: default-src, style-src, font-src, img-src and connect-src.
[[nodiscard]] std::string configured_security_policy();

// Builds the context around `assets`. Throws std::runtime_error when it cannot be built
// (test builds also fail on purpose when $ORVANE_FAIL_CONTEXT is set).
[[nodiscard]] AppContext make_context(const AssetTable& assets);

}  // namespace orvane::config
