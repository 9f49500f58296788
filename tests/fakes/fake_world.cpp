// The fake world as one program, for the sandbox (scripts/demo): the hub with a signed pack
// of two files, and Mojang's version list, game files and Java runtime, all on one HTTPS
// server of 127.0.0.1 under the test CA. Writes the launcher's settings file pointing at it
// and serves until it is told to stop (SIGINT or SIGTERM).
//
//   fake_world <settings file to write>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "fakes/fake_https_server.hpp"
#include "fakes/fake_hub.hpp"
#include "fakes/fake_mojang.hpp"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane::testing;
  if (argc != 2) {
    std::fprintf(stderr, "usage: fake_world <settings file to write>\n");
    return 2;
  }
  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);

  FakeHttpsServer server;
  const FakeMojang mojang(server, FakeMojangOptions::small());
  FakeHub hub(server);
  FakeManifest manifest;
  manifest.version = "7.2.0";
  manifest.minecraft = mojang.options().version_id;
  manifest.files = {hub.host_file("mods/orvane-core.jar", "orvane core mod"),
                    hub.host_file("config/orvane-client.toml", "[client]\n", "config")};
  hub.publish(manifest, "2026-10-20", "Saison 7");

  const auto pointed = mojang.point(orvane::common::built_in_settings());
  const nlohmann::json settings = {
      {"hub", hub.base_url()},
      {"mojang_version_manifest", pointed.mojang_version_manifest},
      {"mojang_launcher_meta", pointed.mojang_launcher_meta},
      {"mojang_assets", pointed.mojang_assets},
      {"ca_file", TestCa::shared().ca_file().string()},
      {"manifest_public_key", hub.key().public_key_base64()},
  };
  std::ofstream(argv[1]) << settings.dump(2) << '\n';
  std::printf("fake world on %s, settings in %s\n", server.base_url().c_str(), argv[1]);
  std::fflush(stdout);

  while (stop_requested == 0) pause();
  return 0;
}
