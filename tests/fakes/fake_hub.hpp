#pragma once
// The hub's modpack side for tests: "/v1/modpack/manifest" (the newest version, or the one
// named by ?version=) and "/v1/modpack/versions", served from a FakeHttpsServer, each
// manifest signed with a fresh TestSigningKey into its envelope. Also serves pack files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_https_server.hpp"
#include "fakes/signing.hpp"

namespace orvane::testing {

// One entry of the manifest's `files`.
struct FakePackFile {
  std::string path;
  std::string url;
  std::uint64_t size = 0;
  std::string sha256;
  std::string category = "mod";
  std::optional<std::string> optional_json;  // the `optional` object as JSON text
};

// The members of a manifest; `manifest_json` writes them.
struct FakeManifest {
  std::string version = "1.0.0";
  std::string minecraft = "1.21.1";
  std::string neoforge = "21.1.77";
  std::optional<std::string> neoforge_installer_sha256;
  std::uint64_t min_ram_mb = 4096;
  std::vector<FakePackFile> files;
  std::optional<std::string> optimizer_rules_json;  // a JSON array; the member is left out when none
};

// An entry for `content` at `url`, with its size and SHA-256.
[[nodiscard]] FakePackFile pack_file(std::string path, std::string_view content, std::string url,
                                     std::string category = "mod");

// The manifest as compact JSON, members in the order of FakeManifest.
[[nodiscard]] std::string manifest_json(const FakeManifest& manifest);

class FakeHub {
 public:
  // Answers the hub's modpack paths on `server`, which must outlive every request.
  explicit FakeHub(FakeHttpsServer& server);
  ~FakeHub();
  FakeHub(const FakeHub&) = delete;
  FakeHub& operator=(const FakeHub&) = delete;

  [[nodiscard]] const TestSigningKey& key() const noexcept { return key_; }
  [[nodiscard]] std::string base_url() const { return server_.base_url(); }

  // Publishes a version: its manifest signed into an envelope, served as the newest and
  // listed first by "/v1/modpack/versions".
  void publish(const FakeManifest& manifest, std::string date = "2026-01-01", std::optional<std::string> notes = {});
  // The same for any payload text, listed under `version`.
  void publish_payload(std::string version, std::string payload, std::string date = "2026-01-01",
                       std::optional<std::string> notes = {});
  // Serves `body` exactly for the manifest of `version` (none: the newest), in place of the
  // published envelope.
  void set_manifest_body(const std::optional<std::string>& version, std::string body);
  // Serves `body` exactly for the versions list, in place of the generated one.
  void set_versions_body(std::string body);

  // Serves `content` at "/files/{path}" and returns its manifest entry.
  [[nodiscard]] FakePackFile host_file(const std::string& path, std::string_view content,
                                       std::string category = "mod");

#ifdef ORVANE_TEST_HOOKS
  // Points the settings in force at this hub: `hub`, `ca_file` (the shared test CA) and
  // `manifest_public_key`; the other members keep their built-in values.
  void use_in_settings() const;
#endif

 private:
  struct State;
  FakeHttpsServer& server_;
  TestSigningKey key_;
  std::shared_ptr<State> state_;
};

}  // namespace orvane::testing
