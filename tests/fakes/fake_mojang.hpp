#pragma once
// The Mojang side of the fake world: a version list, a version file, its client jar, its
// libraries (with rules for several systems and architectures), its asset index and
// objects, and the Java runtime catalogue with a runtime manifest for "linux" and for
// "windows-x64" (files, directories, links, executable flags). Everything is generated with
// its SHA-1 and served from a FakeHttpsServer, with URLs that point back at it.
//
// Two sizes: small (tens of tiny files, for tests) and realistic (about 4,000 asset objects,
// 100 libraries, 350 runtime files, 900 MB, sized like a real game: mostly small assets, a
// few large jars and runtime files).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/settings.hpp"
#include "fakes/fake_https_server.hpp"
#include "platform/platform.hpp"

namespace orvane::testing {

struct FakeMojangOptions {
  std::string version_id = "1.21.1";
  std::string component = "java-runtime-delta";
  std::string asset_index_id = "17";
  std::size_t assets = 25;
  std::size_t libraries = 12;  // at least the 8 libraries that exercise the rules
  std::size_t runtime_files = 12;
  // Bytes of all files together; 0 keeps every file a few hundred bytes long.
  std::uint64_t total_bytes = 0;
  std::uint64_t seed = 1;
  // When not empty, the bytes of the Linux runtime's bin/java (a real program such as
  // fake_java) in place of generated ones.
  std::string linux_java;

  [[nodiscard]] static FakeMojangOptions small();
  [[nodiscard]] static FakeMojangOptions realistic();
};

// One file an installation fetches.
struct FakeGameFile {
  std::string url;
  std::string dest;  // below the installation root, '/' separators
  std::string sha1;
  std::uint64_t size = 0;
  bool executable = false;
};

class FakeMojang {
 public:
  // Generates the world and serves it on `server`, which must outlive every request.
  FakeMojang(FakeHttpsServer& server, FakeMojangOptions options);

  [[nodiscard]] const FakeMojangOptions& options() const noexcept { return options_; }

  // `settings` with the Mojang addresses pointing at the server and its CA trusted.
  [[nodiscard]] common::Settings point(common::Settings settings) const;

  // Every game and runtime file an installation for `platform` fetches, without the
  // documents (version list, version file, catalogue, runtime manifest, asset index).
  [[nodiscard]] std::vector<FakeGameFile> files_for(const platform::Platform& platform) const;
  // The URLs of those documents, in the order an installation fetches them.
  [[nodiscard]] std::vector<std::string> document_urls(const platform::Platform& platform) const;

  // The documents as served; change one and `publish` it to serve the change.
  nlohmann::json version_list;
  nlohmann::json version_file;
  nlohmann::json catalogue;
  nlohmann::json linux_runtime;
  nlohmann::json windows_runtime;
  nlohmann::json asset_index;
  void publish();

  // Paths of the documents on the server.
  [[nodiscard]] std::string version_file_url() const;
  [[nodiscard]] std::string runtime_manifest_url(std::string_view runtime_key) const;
  [[nodiscard]] std::string asset_index_url() const;

 private:
  void serve_file(const std::string& path, std::string content);

  FakeHttpsServer& server_;
  FakeMojangOptions options_;
  std::vector<FakeGameFile> client_and_libraries_linux_;
  std::vector<FakeGameFile> client_and_libraries_windows_;
  std::vector<FakeGameFile> linux_runtime_files_;
  std::vector<FakeGameFile> windows_runtime_files_;
  std::vector<FakeGameFile> asset_files_;
};

}  // namespace orvane::testing
