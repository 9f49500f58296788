/*
 * Plays a modpack hub on a given `FakeHttpsServer` by setting two GET routes, one for a manifest
 * and one for the list of versions. Published manifests are turned into JSON, wrapped by the hub's
 * key and kept in a shared `State`, which the routes read when a request arrives; bodies set as
 * overrides take precedence. Pack files are hosted on the same server. The state has its own mutex
 * because requests come in on server threads while a test publishes.
 */
#include "fakes/fake_hub.hpp"

#include <map>
#include <mutex>

#include "common/digest.hpp"
#include "common/json_write.hpp"
#include "common/settings.hpp"

namespace orvane::testing {

struct FakeHub::State {
  struct Published {
    std::string version;
    std::string envelope;
    std::string date;
    std::optional<std::string> notes;
  };

  std::mutex mutex;
  std::vector<Published> published;  // oldest first
  std::map<std::string, std::string> manifest_overrides;
  std::optional<std::string> newest_override;
  std::optional<std::string> versions_override;

  // An override is looked up first, even for a version that was not published. Named versions are
  // searched oldest first; without a version the last one published answers: after publishing 1
  // and then 2, that is 2.
  FakeResponse manifest(const FakeRequest& request) {
    std::lock_guard lock(mutex);
    const auto version = request.param("version");
    if (version) {
      if (auto it = manifest_overrides.find(*version); it != manifest_overrides.end()) return json(it->second);
      for (const auto& item : published)
        if (item.version == *version) return json(item.envelope);
      return FakeResponse{.status = 404, .body = "unknown version", .headers = {}};
    }
    if (newest_override) return json(*newest_override);
    if (published.empty()) return FakeResponse{.status = 404, .body = "nothing published", .headers = {}};
    return json(published.back().envelope);
  }

  FakeResponse versions() {
    std::lock_guard lock(mutex);
    if (versions_override) return json(*versions_override);
    common::OrderedJson list = common::OrderedJson::array();
    // Newest first, the reverse of the order of publishing; dates play no part. `notes` is left
    // out when absent, while an empty text is still written.
    for (auto it = published.rbegin(); it != published.rend(); ++it) {
      common::OrderedJson item{{"version", it->version}, {"date", it->date}};
      if (it->notes) item["notes"] = *it->notes;
      list.push_back(std::move(item));
    }
    return json(common::write_compact(list));
  }

  static FakeResponse json(std::string body) {
    return FakeResponse{.status = 200, .body = std::move(body), .headers = {{"Content-Type", "application/json"}}};
  }
};

FakePackFile pack_file(std::string path, std::string_view content, std::string url, std::string category) {
  return FakePackFile{.path = std::move(path),
                      .url = std::move(url),
                      .size = content.size(),
                      .sha256 = common::sha256_hex(content),
                      .category = std::move(category),
                      .optional_json = std::nullopt};
}

std::string manifest_json(const FakeManifest& manifest) {
  common::OrderedJson files = common::OrderedJson::array();
  for (const auto& file : manifest.files) {
    common::OrderedJson entry{{"path", file.path},     {"url", file.url},           {"size", file.size},
                              {"sha256", file.sha256}, {"category", file.category}};
    // Parsed so that it goes in as a JSON value and not as a quoted string; text that is not JSON
    // throws.
    if (file.optional_json) entry["optional"] = common::OrderedJson::parse(*file.optional_json);
    files.push_back(std::move(entry));
  }
  common::OrderedJson document = common::OrderedJson::object();
  document["version"] = manifest.version;
  document["minecraft"] = manifest.minecraft;
  document["neoforge"] = manifest.neoforge;
  // Written as null when absent, unlike `optional` and `optimizer_rules`, whose keys are left out.
  document["neoforge_installer_sha256"] =
      manifest.neoforge_installer_sha256 ? common::OrderedJson(*manifest.neoforge_installer_sha256) : nullptr;
  document["min_ram_mb"] = manifest.min_ram_mb;
  document["files"] = std::move(files);
  if (manifest.optimizer_rules_json)
    document["optimizer_rules"] = common::OrderedJson::parse(*manifest.optimizer_rules_json);
  return common::write_compact(document);
}

FakeHub::FakeHub(FakeHttpsServer& server) : server_(server), state_(std::make_shared<State>()) {
  // Each route holds its own share of the state, so the server may go on answering after the hub
  // is destroyed.
  server_.on("GET", "/v1/modpack/manifest", [state = state_](const FakeRequest& r) { return state->manifest(r); });
  server_.on("GET", "/v1/modpack/versions", [state = state_](const FakeRequest&) { return state->versions(); });
}

FakeHub::~FakeHub() = default;

void FakeHub::publish(const FakeManifest& manifest, std::string date, std::optional<std::string> notes) {
  publish_payload(manifest.version, manifest_json(manifest), std::move(date), std::move(notes));
}

void FakeHub::publish_payload(std::string version, std::string payload, std::string date,
                              std::optional<std::string> notes) {
  // `payload` is wrapped as given, so a test can publish text that is not a valid manifest;
  // `version` serves for lookup and listing and is not compared with the payload.
  std::string envelope = key_.envelope(payload);
  std::lock_guard lock(state_->mutex);
  state_->published.push_back({std::move(version), std::move(envelope), std::move(date), std::move(notes)});
}

void FakeHub::set_manifest_body(const std::optional<std::string>& version, std::string body) {
  std::lock_guard lock(state_->mutex);
  if (version)
    state_->manifest_overrides[*version] = std::move(body);
  else
    state_->newest_override = std::move(body);
}

void FakeHub::set_versions_body(std::string body) {
  std::lock_guard lock(state_->mutex);
  state_->versions_override = std::move(body);
}

FakePackFile FakeHub::host_file(const std::string& path, std::string_view content, std::string category) {
  // The same bytes are served and hashed, so a download matches its entry: `mods/a.jar` is served
  // at `/files/mods/a.jar`.
  const std::string served = "/files/" + path;
  server_.serve(served, 200, std::string(content), "application/octet-stream");
  return pack_file(path, content, server_.url(served), std::move(category));
}

#ifdef ORVANE_TEST_HOOKS
// Fields not set here keep their built-in values. The CA file is the shared one, so a TLS server
// has to use the shared CA's certificate to be accepted.
void FakeHub::use_in_settings() const {
  common::Settings settings = common::built_in_settings();
  settings.hub = server_.base_url();
  settings.ca_file = TestCa::shared().ca_file();
  settings.manifest_public_key = key_.public_key_base64() + "\n";
  common::set_settings_for_testing(std::move(settings));
}
#endif

}  // namespace orvane::testing
