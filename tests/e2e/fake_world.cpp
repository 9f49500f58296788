// The whole fake world as one process, for the real-window tests and the sandbox
// (scripts/demo): on one HTTPS server of 127.0.0.1 under the test CA, the Microsoft, Xbox
// Live, XSTS, Minecraft services and Mojang account side, the hub (signed manifest of a
// small pack, versions, session, feed, friends, shop), Mojang's version list, game files and
// Java runtime, the NeoForge repository and the mod file host. Writes the matching
// $ORVANE_SETTINGS file, says "ready" and serves until its standard input closes. The hub
// grants every attestation the token "e2e-attestation".
//
//   fake_world [--slow-sign-in] <settings file to write>
//
// With --slow-sign-in, Microsoft answers "authorization_pending" to the first polls of a
// device code, so that a person sees the sign-in screen before it is approved.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "common/files.hpp"
#include "common/json_read.hpp"
#include "common/json_write.hpp"
#include "fakes/fake_accounts.hpp"
#include "fakes/fake_pack_world.hpp"

namespace {

// The members of both settings objects; the two worlds share the server, so a member both
// name (the hub, the CA file) has the same value in each.
std::string merged_settings(const std::string& first, const std::string& second) {
  auto merged = orvane::common::Json::parse(first);
  merged.update(orvane::common::Json::parse(second));
  return orvane::common::write_sorted_compact(merged);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane::testing;
  const bool slow_sign_in = argc == 3 && std::strcmp(argv[1], "--slow-sign-in") == 0;
  if (argc != 2 && !slow_sign_in) {
    std::fprintf(stderr, "usage: fake_world [--slow-sign-in] <settings file>\n");
    return 2;
  }
  const char* settings_file = argv[argc - 1];

  FakePackWorld world{FAKE_JAVA_PATH};
  world.hub.publish(
      world.manifest("1.0.0", {world.cdn_file("mods/a.jar", "mod a"), world.cdn_file("mods/b.jar", "mod b"),
                               world.cdn_file("config/a.toml", "a = 1", "config")}));
  FakeAccountsOptions options;
  if (slow_sign_in) options.pending_polls = 3;
  const FakeAccounts accounts(world.server, {}, options);
  world.server.on("POST", "/v1/attest", [](const FakeRequest&) {
    return FakeResponse{200, R"({"token":"e2e-attestation"})", {{"Content-Type", "application/json"}}};
  });

  const std::string settings = merged_settings(world.settings_json(), accounts.settings_json());
  if (auto written = orvane::common::write_file_atomic(settings_file, settings); !written) {
    std::fprintf(stderr, "fake_world: %s\n", written.error().display().c_str());
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
