/*
 * Holds the process-wide settings: built-in values, over which a JSON file named by the
 * environment is laid in builds with test hooks. The first call to current_settings loads them
 * into a slot guarded by a mutex, and later calls share the same immutable object until the test
 * setter replaces it. Override names are turned into struct members through one table, so the
 * merging code needs no branch per text setting.
 */
#include "common/settings.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "common/files.hpp"
#include "common/json_read.hpp"

namespace orvane::common {
namespace {

using TextMember = std::string Settings::*;

// The members that an override file may set, by name.
const std::map<std::string, TextMember, std::less<>>& text_members() {
  // A name missing here is refused as unknown, so a new text setting must be added to become
  // overridable. ca_file is left out because it is an optional path, not a string, and is handled
  // apart.
  static const std::map<std::string, TextMember, std::less<>> members = {
      {"hub", &Settings::hub},
      {"operator_domain", &Settings::operator_domain},
      {"microsoft_login", &Settings::microsoft_login},
      {"xbox_user_auth", &Settings::xbox_user_auth},
      {"xsts", &Settings::xsts},
      {"minecraft_services", &Settings::minecraft_services},
      {"mojang_session", &Settings::mojang_session},
      {"mojang_version_manifest", &Settings::mojang_version_manifest},
      {"mojang_launcher_meta", &Settings::mojang_launcher_meta},
      {"mojang_assets", &Settings::mojang_assets},
      {"skin_textures", &Settings::skin_textures},
      {"stripe_checkout", &Settings::stripe_checkout},
      {"mod_cdn_edge", &Settings::mod_cdn_edge},
      {"mod_cdn_media", &Settings::mod_cdn_media},
      {"neoforge_maven", &Settings::neoforge_maven},
      {"manifest_public_key", &Settings::manifest_public_key},
      {"updater_public_key", &Settings::updater_public_key},
      {"oauth_client_id", &Settings::oauth_client_id},
      {"client_server_address", &Settings::client_server_address},
      {"client_proxy_api_url", &Settings::client_proxy_api_url},
      {"xbox_website", &Settings::xbox_website},
  };
  return members;
}

std::shared_ptr<const Settings> load_settings_in_force() {
  Settings settings = built_in_settings();
#ifdef ORVANE_TEST_HOOKS
  if (const char* file = std::getenv("ORVANE_SETTINGS"); file != nullptr && *file != '\0') {
    auto text = read_file(file);
    Expected<Settings, std::string> overridden =
        text ? apply_settings_overrides(settings, *text)
             : Expected<Settings, std::string>(Unexpected(text.error().display()));
    if (!overridden) {
      // A file that cannot be read and one that does not apply both end here: the process stops
      // with status 101 instead of going on with the built-in values.
      std::fprintf(stderr, "réglages de test illisibles (%s) : %s\n", file, overridden.error().c_str());
      std::exit(101);
    }
    settings = std::move(*overridden);
  }
#endif
  return std::make_shared<const Settings>(std::move(settings));
}

std::mutex& settings_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Null until the first load or test override; used only with settings_mutex held.
std::shared_ptr<const Settings>& settings_slot() {
  static std::shared_ptr<const Settings> slot;
  return slot;
}

}  // namespace

Settings built_in_settings() {
  Settings s;
  s.hub = "https://api.orvane-valtrek.fr";
  s.operator_domain = "orvane-valtrek.fr";
  s.microsoft_login = "https://login.microsoftonline.com";
  s.xbox_user_auth = "https://user.auth.xboxlive.com";
  s.xsts = "https://xsts.auth.xboxlive.com";
  s.minecraft_services = "https://api.minecraftservices.com";
  s.mojang_session = "https://sessionserver.mojang.com";
  s.mojang_version_manifest = "https://piston-meta.mojang.com";
  s.mojang_launcher_meta = "https://launchermeta.mojang.com";
  s.mojang_assets = "https://resources.download.minecraft.net";
  // This and the next three are bare host names without a scheme, unlike the addresses around
  // them.
  s.skin_textures = "textures.minecraft.net";
  s.stripe_checkout = "checkout.stripe.com";
  s.mod_cdn_edge = "edge.mods.orvane-valtrek.fr";
  s.mod_cdn_media = "media.mods.orvane-valtrek.fr";
  s.neoforge_maven = "https://maven.neoforged.net";
  // Both keys are the build's (CMake cache variables of the same names).
  s.manifest_public_key = ORVANE_MANIFEST_PUBLIC_KEY "\n";
  s.updater_public_key = ORVANE_UPDATER_PUBLIC_KEY;
  s.oauth_client_id = "064744e4-b795-4920-bc6b-3af273bb7aad";
  s.client_server_address = "play.orvane-valtrek.fr";
  s.client_proxy_api_url = "https://proxy.orvane-valtrek.fr";
  s.xbox_website = "xbox.com";
  return s;
}

// base is a copy, so an error halfway through leaves the caller's settings untouched.
Expected<Settings, std::string> apply_settings_overrides(Settings base, std::string_view json) {
  auto parsed = parse_strict(json);
  if (!parsed) return Unexpected(std::move(parsed).error());
  if (!parsed->is_object()) return Unexpected("invalid type: " + describe_json_type(*parsed) + ", expected an object");
  for (const auto& [name, value] : parsed->items()) {
    try {
      if (name == "ca_file") {
        // Null clears the path here, whereas null for a text setting is an error.
        base.ca_file = value.is_null() ? std::nullopt : std::optional<std::filesystem::path>(read_string(value));
        continue;
      }
      const auto member = text_members().find(name);
      if (member == text_members().end()) return Unexpected("unknown setting `" + name + "`");
      base.*(member->second) = read_string(value);
    } catch (const JsonReadError& e) {
      // Puts the name before the message: {"hub": 5} gives "hub: invalid type: integer `5`,
      // expected a string".
      return Unexpected(std::string(e.within(name).what()));
    }
  }
  return base;
}

std::shared_ptr<const Settings> current_settings() {
  std::lock_guard lock(settings_mutex());
  auto& slot = settings_slot();
  // Loading happens under the lock, so concurrent first callers load once; load_settings_in_force
  // must not call this function, as the mutex is not recursive.
  if (!slot) slot = load_settings_in_force();
  return slot;
}

#ifdef ORVANE_TEST_HOOKS
void set_settings_for_testing(Settings settings) {
  std::lock_guard lock(settings_mutex());
  // Callers that already hold the former pointer keep those values. Set before the first
  // current_settings call, this also keeps the override file from being read.
  settings_slot() = std::make_shared<const Settings>(std::move(settings));
}
#endif

}  // namespace orvane::common
