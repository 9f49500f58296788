// The whole fake world as one process, for the real-window tests and the sandbox
// (scripts/demo): on one HTTPS server of 127.0.0.1 under the test CA, the Microsoft, Xbox
// Live, XSTS, Minecraft services and Mojang account side, the hub (signed manifest of a
// small pack, versions, session, feed, friends, shop), Mojang's version list, game files and
// Java runtime, the NeoForge repository and the mod file host. Writes the matching
// $ORVANE_SETTINGS file, says "ready" and serves until its standard input closes. The hub
// grants every attestation the token "e2e-attestation".
//
//   fake_world [--slow-sign-in]
//              [--launcher-release <program> [--bad-release-signature] [--release-signed-as <version>]]
//              [--telemetry-log <file>] <settings file to write>
//
// With --slow-sign-in, Microsoft answers "authorization_pending" to the first polls of a
// device code, so that a person sees the sign-in screen before it is approved.
// The hub answers the launcher's update check with 204, or, with --launcher-release, with
// version 9.0.0 whose program file is <program>, signed by Debian's minisign with a key made
// now, whose public half goes into the settings as `updater_public_key`, and whose trusted
// comment is "orvane-launcher 9.0.0". With --bad-release-signature the signature is that
// key's signature of other bytes; with --release-signed-as the comment names <version>.
// The hub answers "/v1/telemetry" with 204; with --telemetry-log it appends each body it
// received as one line to <file>.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "common/files.hpp"
#include "common/json_read.hpp"
#include "common/json_write.hpp"
#include "fakes/fake_accounts.hpp"
#include "fakes/fake_pack_world.hpp"
#include "fakes/launcher_release.hpp"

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
  bool slow_sign_in = false;
  FakeLauncherReleaseOptions release_options;
  const char* release_program = nullptr;
  const char* telemetry_log = nullptr;
  int at = 1;
  for (; at < argc - 1; ++at) {
    if (std::strcmp(argv[at], "--slow-sign-in") == 0) {
      slow_sign_in = true;
    } else if (std::strcmp(argv[at], "--bad-release-signature") == 0) {
      release_options.bad_signature = true;
    } else if (std::strcmp(argv[at], "--release-signed-as") == 0 && at + 1 < argc - 1) {
      release_options.signed_version = argv[++at];
    } else if (std::strcmp(argv[at], "--telemetry-log") == 0 && at + 1 < argc - 1) {
      telemetry_log = argv[++at];
    } else if (std::strcmp(argv[at], "--launcher-release") == 0 && at + 1 < argc - 1) {
      release_program = argv[++at];
    } else {
      break;
    }
  }
  if (at != argc - 1) {
    std::fprintf(stderr,
                 "usage: fake_world [--slow-sign-in] [--launcher-release <program> [--bad-release-signature] "
                 "[--release-signed-as <version>]] [--telemetry-log <file>] <settings file>\n");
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

  world.server.on("POST", "/v1/telemetry", [telemetry_log](const FakeRequest& request) {
    if (telemetry_log != nullptr) (void)orvane::common::append_to_file(telemetry_log, request.body + "\n");
    return FakeResponse{204, "", {}};
  });

  std::optional<FakeLauncherRelease> release;
  if (release_program != nullptr)
    release.emplace(world.server, release_program, release_options);
  else
    serve_no_launcher_release(world.server);

  std::string settings = merged_settings(world.settings_json(), accounts.settings_json());
  if (release) settings = merged_settings(settings, release->settings_json());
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
