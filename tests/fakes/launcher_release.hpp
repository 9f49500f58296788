#pragma once
// The hub's launcher release for the real-window update test: "/v1/launcher/latest" offers
// version 9.0.0 for "linux-x86_64", whose program file is served from
// "/v1/launcher/files/orvane-launcher" with its size and a minisign signature made by
// Debian's minisign with a key pair made for this run, whose trusted comment is the
// operator's "orvane-launcher {version}".

#include <filesystem>
#include <string>

#include "fakes/fake_https_server.hpp"
#include "fakes/minisign_tool.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::testing {

struct FakeLauncherReleaseOptions {
  // The signature is the key's signature of other bytes.
  bool bad_signature = false;
  // The version the trusted comment names: another one than 9.0.0 stands for a build signed
  // for its own version and offered as a newer one.
  std::string signed_version = "9.0.0";
};

class FakeLauncherRelease {
 public:
  FakeLauncherRelease(FakeHttpsServer& server, const std::filesystem::path& program,
                      const FakeLauncherReleaseOptions& options);

  // {"updater_public_key": the Base64 of this run's public-key file}.
  [[nodiscard]] std::string settings_json() const;

 private:
  TempDir scratch_;
  MinisignKeyPair key_;
};

// "/v1/launcher/latest" answers 204: no newer launcher.
void serve_no_launcher_release(FakeHttpsServer& server);

}  // namespace orvane::testing
