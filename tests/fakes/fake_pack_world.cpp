/*
 * Runs the services of a fake installation on one HTTPS server and produces the settings that lead
 * a launcher to them. Construction generates the Mojang side and registers the installer jar; a
 * test then adds mod files with cdn_file, passes the returned entries to manifest, and applies the
 * settings in its own process or hands them on as JSON. Misbehaviour is switched on per path
 * through rules that the request handlers share with this object and read under a mutex.
 */
#include "fakes/fake_pack_world.hpp"

#include "common/digest.hpp"
#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/settings.hpp"

namespace orvane::testing {
namespace {

// Reads the program before FakeMojang is built, because that constructor generates the files and
// their digests from these options. An unreadable program throws, so no world is created.
FakeMojangOptions with_java(FakeMojangOptions options, const std::filesystem::path& java_program) {
  auto bytes = common::read_file(java_program);
  if (!bytes) throw std::runtime_error("fake_java unreadable: " + java_program.string());
  options.linux_java = std::move(*bytes);
  return options;
}

}  // namespace

FakePackWorld::FakePackWorld(const std::filesystem::path& java_program, FakeMojangOptions mojang_options)
    : mojang(server, with_java(std::move(mojang_options), java_program)), hub(server) {
  // The default member initializers have run by now, so neoforge and installer_jar hold their
  // values. The route is registered once: changing neoforge later alters installer_path() and
  // manifest(), but not this route.
  server.serve(installer_path(), 200, installer_jar, "application/java-archive");
}

std::string FakePackWorld::installer_path() const {
  return "/releases/net/neoforged/neoforge/" + neoforge + "/neoforge-" + neoforge + "-installer.jar";
}

FakePackFile FakePackWorld::cdn_file(const std::string& path, std::string_view content, std::string category) {
  const std::string served = "/cdn/" + path;
  // The handler keeps its own reference to the rules, since rules_ is destroyed before the server.
  // It looks them up at each request, so a rule may be set before or after this call.
  server.on("GET", served,
            [rules = rules_, path, body = std::string(content), edge = edge_host()](const FakeRequest& request) {
              const std::lock_guard lock(rules->mutex);
              if (request.header("Host") == edge && rules->missing_on_edge.contains(path))
                return FakeResponse{.status = 404, .body = "not on the edge", .headers = {}};
              if (rules->ignore_range.contains(path)) return FakeResponse{.status = 200, .body = body, .headers = {}};
              return ranged_answer(request, 200, body, "application/octet-stream");
            });
  return pack_file(path, content, "https://" + edge_host() + served, std::move(category));
}

void FakePackWorld::missing_on_edge(const std::string& path) {
  const std::lock_guard lock(rules_->mutex);
  rules_->missing_on_edge.insert(path);
}

void FakePackWorld::ignore_range(const std::string& path) {
  const std::lock_guard lock(rules_->mutex);
  rules_->ignore_range.insert(path);
}

FakeManifest FakePackWorld::manifest(std::string version, std::vector<FakePackFile> files) const {
  FakeManifest manifest;
  manifest.version = std::move(version);
  manifest.minecraft = mojang.options().version_id;
  manifest.neoforge = neoforge;
  manifest.neoforge_installer_sha256 = common::sha256_hex(installer_jar);
  manifest.files = std::move(files);
  return manifest;
}

common::Settings FakePackWorld::settings() const {
  common::Settings settings = mojang.point(common::built_in_settings());
  settings.hub = server.base_url();
  settings.manifest_public_key = hub.key().public_key_base64() + "\n";
  settings.neoforge_maven = server.base_url();
  settings.mod_cdn_edge = edge_host();
  settings.mod_cdn_media = media_host();
  settings.ca_file = TestCa::shared().ca_file();
  return settings;
}

void FakePackWorld::use_in_settings() const { common::set_settings_for_testing(settings()); }

std::string FakePackWorld::settings_json() const {
  const common::Settings s = settings();
  common::OrderedJson json = common::OrderedJson::object();
  // The pointers refer to members of the local s, which outlives the loop. Spelling out the first
  // pair's type lets the remaining entries be plain braces.
  for (const auto& [name, value] : {std::pair<const char*, const std::string*>{"hub", &s.hub},
                                    {"mojang_version_manifest", &s.mojang_version_manifest},
                                    {"mojang_launcher_meta", &s.mojang_launcher_meta},
                                    {"mojang_assets", &s.mojang_assets},
                                    {"neoforge_maven", &s.neoforge_maven},
                                    {"mod_cdn_edge", &s.mod_cdn_edge},
                                    {"mod_cdn_media", &s.mod_cdn_media},
                                    {"manifest_public_key", &s.manifest_public_key}})
    json[name] = *value;
  json["ca_file"] = s.ca_file->string();
  return common::write_compact(json);
}

std::string FakePackWorld::edge_host() const { return "127.0.0.1:" + std::to_string(server.port()); }
std::string FakePackWorld::media_host() const { return "localhost:" + std::to_string(server.port()); }

std::size_t FakePackWorld::cdn_requests() const {
  std::size_t count = 0;
  for (const auto& request : server.requests())
    if (request.path.starts_with("/cdn/")) ++count;
  return count;
}

}  // namespace orvane::testing
