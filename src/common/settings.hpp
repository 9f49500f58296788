#pragma once
// Every outside address, public key and identifier the launcher uses, in one record.
// Release builds use the built-in values only. Test builds (ORVANE_TEST_HOOKS) also read
// overrides from the JSON file named by $ORVANE_SETTINGS; its member names are those of
// this record and are relied on by the tests, the sandbox and the acceptance checks.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace orvane::common {

struct Settings {
  // Base addresses: scheme, host and optional port, no trailing slash.
  std::string hub;
  std::string microsoft_login;
  std::string xbox_user_auth;
  std::string xsts;
  std::string minecraft_services;
  std::string mojang_session;
  std::string mojang_version_manifest;
  std::string mojang_launcher_meta;
  std::string mojang_assets;
  std::string neoforge_maven;
  // Host names (host[:port]) used for prefix and host checks.
  std::string operator_domain;
  std::string skin_textures;
  std::string stripe_checkout;
  std::string mod_cdn_edge;
  std::string mod_cdn_media;
  // Domain of the Xbox website, named to the player by two sign-in refusal messages.
  std::string xbox_website;
  // PEM file trusted besides the system's certificate store.
  std::optional<std::filesystem::path> ca_file;
  // Standard Base64 of the operator's 32-byte Ed25519 manifest key, with its line feed.
  std::string manifest_public_key;
  // Standard Base64 of the update-signing public-key file.
  std::string updater_public_key;
  std::string oauth_client_id;
  // Addresses written into the game's client configuration in place of loopback ones.
  std::string client_server_address;
  std::string client_proxy_api_url;
};

// The record of the build, without any override.
[[nodiscard]] Settings built_in_settings();

// `base` with the members of the JSON object `json` replacing their namesakes. Unknown
// members, repeated members and values of the wrong type are refused with a description.
[[nodiscard]] Expected<Settings, std::string> apply_settings_overrides(Settings base, std::string_view json);

// The settings in force for this process: built in, plus the overrides of $ORVANE_SETTINGS
// in test builds. Read once; an override file that cannot be read ends the process with
// a message and exit code 101.
[[nodiscard]] std::shared_ptr<const Settings> current_settings();

#ifdef ORVANE_TEST_HOOKS
// Replaces the settings in force (tests only).
void set_settings_for_testing(Settings settings);
#endif

}  // namespace orvane::common
