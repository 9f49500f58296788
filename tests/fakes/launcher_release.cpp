/*
 * Publishes one signed launcher release on a fake HTTPS server. The constructor signs a scratch
 * copy of the program, then serves the original bytes and a JSON document giving their URL, size
 * and signature. settings_json hands out the matching public key, so the launcher under test needs
 * those settings to check this release.
 */
#include "fakes/launcher_release.hpp"

#include <stdexcept>

#include "common/base64.hpp"
#include "common/files.hpp"
#include "common/json_read.hpp"
#include "common/json_write.hpp"

namespace orvane::testing {

// The scratch folder is declared before the key pair, so it exists when the keys are written into
// it.
FakeLauncherRelease::FakeLauncherRelease(FakeHttpsServer& server, const std::filesystem::path& program,
                                         const FakeLauncherReleaseOptions& options)
    : key_(scratch_.path()) {
  auto bytes = common::read_file(program);
  if (!bytes) throw std::runtime_error("cannot read " + program.string());
  const auto signed_copy = scratch_ / "signed";
  // With bad_signature the signed copy gets a suffix while the served bytes and size stay the
  // program's, so only the signature disagrees with the download.
  if (!common::write_file_atomic(signed_copy, options.bad_signature ? *bytes + "other bytes" : *bytes))
    throw std::runtime_error("cannot write the signed copy");
  const std::string signature = key_.sign(signed_copy, "orvane-launcher " + options.signed_version);

  const std::string path = "/v1/launcher/files/orvane-launcher";
  server.serve(path, 200, *bytes, "application/octet-stream");
  common::OrderedJson entry;
  entry["url"] = server.url(path);
  entry["signature"] = common::base64_encode(signature);
  entry["size"] = bytes->size();
  common::OrderedJson release;
  release["version"] = "9.0.0";
  release["notes"] = "Le launcher de test";
  release["pub_date"] = "2026-02-01T00:00:00Z";
  release["platforms"]["linux-x86_64"] = entry;
  server.serve("/v1/launcher/latest", 200, common::write_compact(release), "application/json");
}

std::string FakeLauncherRelease::settings_json() const {
  common::OrderedJson settings;
  settings["updater_public_key"] = key_.public_key_base64();
  return common::write_compact(settings);
}

void serve_no_launcher_release(FakeHttpsServer& server) {
  server.on("GET", "/v1/launcher/latest", [](const FakeRequest&) { return FakeResponse{204, "", {}}; });
}

}  // namespace orvane::testing
