#pragma once
// The whole fake world of an installation on one loopback server: the Mojang side, the hub
// with its signed manifests, the NeoForge repository serving the installer jar, and the mod
// file host with its edge (127.0.0.1:PORT) and media (localhost:PORT) host names. The
// Linux runtime's bin/java is a real program (fake_java), so the loader step really runs.

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "fakes/fake_https_server.hpp"
#include "fakes/fake_hub.hpp"
#include "fakes/fake_mojang.hpp"

namespace orvane::testing {

class FakePackWorld {
 public:
  // `java_program`: the file whose bytes become the runtime's bin/java.
  explicit FakePackWorld(const std::filesystem::path& java_program,
                         FakeMojangOptions mojang_options = FakeMojangOptions::small());

  // Serves `content` at "/cdn/{path}" on both host names and returns its manifest entry,
  // addressed to the edge host.
  [[nodiscard]] FakePackFile cdn_file(const std::string& path, std::string_view content, std::string category = "mod");
  // The edge host answers 404 for this manifest path; the media host still serves it.
  void missing_on_edge(const std::string& path);
  // Answers 200 with the whole body to range requests of this manifest path.
  void ignore_range(const std::string& path);

  // A manifest of `files` for the world's Minecraft version, whose installer digest is the
  // served jar's.
  [[nodiscard]] FakeManifest manifest(std::string version, std::vector<FakePackFile> files) const;

  // Points the settings in force at this world.
  void use_in_settings() const;
  // The same members as an ORVANE_SETTINGS file, for a launcher process of its own.
  [[nodiscard]] std::string settings_json() const;

  [[nodiscard]] std::string edge_host() const;
  [[nodiscard]] std::string media_host() const;
  [[nodiscard]] std::string installer_path() const;
  // Requests of the mod file host, all host names.
  [[nodiscard]] std::size_t cdn_requests() const;

  FakeHttpsServer server;
  FakeMojang mojang;
  FakeHub hub;
  std::string neoforge = "21.1.77";
  std::string installer_jar = "PK\x03\x04 fake NeoForge installer";

 private:
  [[nodiscard]] common::Settings settings() const;

  struct Rules {
    std::mutex mutex;
    std::set<std::string> missing_on_edge;
    std::set<std::string> ignore_range;
  };
  std::shared_ptr<Rules> rules_ = std::make_shared<Rules>();
};

}  // namespace orvane::testing
