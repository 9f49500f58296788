/*
 * Exercises fetching the modpack manifest and the versions list over HTTP from a fake hub. Each
 * fixture test publishes packs or sets a raw body on the hub, fetches through a real HttpClient,
 * and compares the result or the displayed error. The failure tests follow a manifest through its
 * stages: envelope, signature, JSON, members, entry checks and the comparison with the version
 * asked for.
 */
#include "modpack/hub_manifest.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_hub.hpp"

namespace orvane::modpack {
namespace {

using testing::FakeHttpsServer;
using testing::FakeHub;
using testing::FakeManifest;

FakeManifest pack(std::string version) {
  FakeManifest manifest;
  manifest.version = std::move(version);
  return manifest;
}

// Every test gets a fresh server, hub and client. SetUp points the settings at the hub before the
// test body runs, and the client is built on first use, hence after that step.
class HubManifest : public ::testing::Test {
 protected:
  void SetUp() override { hub.use_in_settings(); }

  common::HttpClient& client() {
    if (!client_) {
      auto made = common::http_client();
      // A function returning a reference cannot use ASSERT, so a failed client is thrown and gtest
      // reports it as a test failure.
      if (!made) throw std::runtime_error(made.error().display());
      client_.emplace(std::move(*made));
    }
    return *client_;
  }

  common::Result<Manifest> fetch(std::optional<std::string> version) {
    return fetch_manifest(client(), hub.base_url(), version);
  }

  // The server must be declared before the hub, which is constructed from it. Members are
  // destroyed in reverse order, so the hub also goes away before the server.
  FakeHttpsServer server;
  FakeHub hub{server};

 private:
  std::optional<common::HttpClient> client_;
};

TEST(ManifestUrl, EncodesTheVersionAndIgnoresTrailingSlashes) {
  EXPECT_EQ(manifest_url("https://hub.example", std::nullopt), "https://hub.example/v1/modpack/manifest");
  EXPECT_EQ(manifest_url("https://hub.example//", "1.2.0"), "https://hub.example/v1/modpack/manifest?version=1.2.0");
  // Unencoded, the & would start a second parameter and the # would cut off the rest as a
  // fragment.
  EXPECT_EQ(manifest_url("https://hub.example", "1.2 b&x=1#f"),
            "https://hub.example/v1/modpack/manifest?version=1.2%20b%26x%3D1%23f");
}

TEST_F(HubManifest, FetchesTheNewestOrTheVersionAsked) {
  // Publishing order decides which version is newest: 1.1.5 comes last and is returned when no
  // version is asked for, although "2.0 beta&x" looks higher.
  hub.publish(pack("1.0.0"));
  hub.publish(pack("1.1.0"));
  hub.publish(pack("2.0 beta&x"));
  hub.publish(pack("1.1.5"));

  struct Case {
    std::optional<std::string> asked;
    const char* got;
  };
  const Case cases[] = {{std::nullopt, "1.1.5"}, {"1.0.0", "1.0.0"}, {"2.0 beta&x", "2.0 beta&x"}};
  for (const auto& c : cases) {
    const auto manifest = fetch(c.asked);
    ASSERT_TRUE(manifest) << c.got << ": " << manifest.error().display();
    EXPECT_EQ(manifest->version, c.got);
  }
  // One request per case shows that nothing was fetched twice. The first target has no query at
  // all, and the third decodes back to the exact version text.
  const auto requests = server.requests_to("/v1/modpack/manifest");
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_EQ(requests[0].target, "/v1/modpack/manifest");
  EXPECT_EQ(requests[2].param("version"), "2.0 beta&x");
}

TEST_F(HubManifest, RefusesAnotherVersionThanAsked) {
  // The envelope is signed with the hub's own key, so the signature holds and only comparing the
  // version inside with the one asked for can refuse it.
  hub.set_manifest_body("1.2.0", hub.key().envelope(testing::manifest_json(pack("1.2.1"))));
  const auto manifest = fetch("1.2.0");
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().display(), "manifest 1.2.1 reçu au lieu de 1.2.0");
}

TEST_F(HubManifest, FailsWithTheCauseOfEachStage) {
  const std::string url = hub.base_url() + "/v1/modpack/manifest?version=9";
  FakeManifest unsafe = pack("9");
  unsafe.files.push_back(testing::pack_file("mods/a.jar", "jar", "http://cdn.example/a.jar"));

  struct Case {
    const char* name;
    std::string body;
    std::string display_start;
    std::string display_end;
  };
  // Each body gets past the earlier stages and fails at the next one. For signed text that is not
  // JSON, only the start and end of the message are fixed, because the parser's own wording stands
  // between them. An empty display_end matches any message.
  const Case cases[] = {
      {"bare manifest", testing::manifest_json(pack("9")), "manifest non signé ou illisible", ""},
      {"signed by another key", testing::TestSigningKey().envelope(testing::manifest_json(pack("9"))),
       "signature du manifest refusée", ""},
      {"signed text that is not JSON", hub.key().envelope("not json"), "manifest invalide (", ") : " + url},
      {"signed manifest missing a member", hub.key().envelope(R"({"version":"9"})"),
       "manifest invalide (missing field `minecraft`) : " + url, ""},
      {"entry with a plain http address", hub.key().envelope(testing::manifest_json(unsafe)),
       "URL non sécurisée dans le manifest: mods/a.jar", ""},
  };
  for (const auto& c : cases) {
    hub.set_manifest_body("9", c.body);
    const auto manifest = fetch("9");
    ASSERT_FALSE(manifest) << c.name;
    const std::string display = manifest.error().display();
    EXPECT_TRUE(display.starts_with(c.display_start)) << c.name << ": " << display;
    EXPECT_TRUE(display.ends_with(c.display_end)) << c.name << ": " << display;
  }
}

TEST_F(HubManifest, HubErrorsAreNetworkErrors) {
  // Nothing published: the fake hub answers 404.
  const auto missing = fetch(std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), common::CommandError::Kind::network);

  // The failure is set on the versions address, so this checks that fetch_versions reports a 503
  // with the same kind as the 404 above.
  server.fail_first("/v1/modpack/versions", 1, 503);
  const auto versions = fetch_versions(client(), hub.base_url());
  ASSERT_FALSE(versions);
  EXPECT_EQ(versions.error().kind(), common::CommandError::Kind::network);
}

TEST_F(HubManifest, VersionsComeNewestFirstAsSent) {
  hub.publish(pack("1.0.0"), "2026-01-01", "first");
  hub.publish(pack("1.1.0"), "2026-02-01");
  // The extra slash checks that this address, too, is built correctly from a base that ends in
  // one.
  const auto versions = fetch_versions(client(), hub.base_url() + "/");
  ASSERT_TRUE(versions) << versions.error().display();
  EXPECT_EQ(*versions, (std::vector<VersionInfo>{{"1.1.0", "2026-02-01", ""}, {"1.0.0", "2026-01-01", "first"}}));

  // An entry without a date fails the whole list, and the message gives its index and the address
  // that was asked.
  hub.set_versions_body(R"([{"version":"1.0.0"}])");
  const auto invalid = fetch_versions(client(), hub.base_url());
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().display(),
            "réponse de l'API invalide ([0]: missing field `date`) : " + hub.base_url() + "/v1/modpack/versions");
}

}  // namespace
}  // namespace orvane::modpack
