/*
 * Exercises the path from a release document to an update offer. The first tests parse JSON text
 * directly and fill the address template; the fixture then serves such bodies over local HTTPS and
 * passes them through the whole check. A result has three outcomes kept apart throughout: an
 * error, success holding no release, and success holding a newer one.
 */
#include "updater/release.hpp"

#include <gtest/gtest.h>

#include "common/http_client.hpp"
#include "fakes/fake_https_server.hpp"
#include "updater/update_check.hpp"

namespace orvane::updater {
namespace {

using testing::FakeHttpsServer;
using testing::TestCa;

constexpr const char* key = "linux-x86_64";

TEST(Release, ReadsThePlatformEntryElseTheTopLevel) {
  // Both a top-level address and a matching platform entry are present, so the values ending in
  // "l" show that the entry wins, while version and notes still come from the top level.
  const auto listed = read_release(
      R"({"version":"1.3.0","notes":"n","pub_date":"2026-02-01T00:00:00Z","url":"https://h/top","signature":"top",)"
      R"("platforms":{"windows-x86_64":{"url":"https://h/w","signature":"w"},)"
      R"("linux-x86_64":{"url":"https://h/l","signature":"l","size":42}}})",
      key);
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed->version, "1.3.0");
  EXPECT_EQ(listed->url, "https://h/l");
  EXPECT_EQ(listed->signature, "l");
  EXPECT_EQ(listed->size, 42u);
  EXPECT_EQ(listed->notes, "n");

  // With only a Windows entry listed, the lookup falls back to the top-level url and signature.
  // The absent size stays nullopt rather than becoming 0.
  const auto top = read_release(
      R"({"version":"1.3.0","url":"https://h/top","signature":"top","platforms":{"windows-x86_64":{"url":"https://h/w","signature":"w"}}})",
      key);
  ASSERT_TRUE(top) << top.error();
  EXPECT_EQ(top->url, "https://h/top");
  EXPECT_EQ(top->size, std::nullopt);
}

TEST(Release, RefusesAnAnswerThatIsNotAReleaseForThisPlatform) {
  // Each body breaks one rule: no entry for this key and no top-level fallback, a two-part
  // version, no version, a plain http url, an entry without signature, a negative size, a repeated
  // member, and text that is not JSON.
  for (const char* body : {
           R"({"version":"1.3.0","platforms":{"windows-x86_64":{"url":"https://h/w","signature":"w"}}})",
           R"({"version":"1.3","url":"https://h/top","signature":"s"})",
           R"({"url":"https://h/top","signature":"s"})",
           R"({"version":"1.3.0","url":"http://h/top","signature":"s"})",
           R"({"version":"1.3.0","platforms":{"linux-x86_64":{"url":"https://h/l"}}})",
           R"({"version":"1.3.0","platforms":{"linux-x86_64":{"url":"https://h/l","signature":"l","size":-1}}})",
           R"({"version":"1.3.0","version":"1.4.0","url":"https://h/top","signature":"s"})",
           R"(not json)",
       }) {
    EXPECT_FALSE(read_release(body, key)) << body;
  }
}

TEST(Release, CheckAddressFillsTheTemplate) {
  EXPECT_EQ(check_address("https://hub/v1/launcher/latest?target={{target}}&arch={{arch}}&current={{current_version}}",
                          this_platform(), "1.2.9"),
            "https://hub/v1/launcher/latest?target=linux&arch=x86_64&current=1.2.9");
  EXPECT_EQ(this_platform().key(), "linux-x86_64");
}

class UpdateCheck : public ::testing::Test {
 protected:
  common::Result<std::optional<Release>> check(int status, const std::string& body) {
    server.serve("/v1/launcher/latest", status, body, "application/json");
    common::HttpOptions options;
    // The client has to trust the test authority, or the TLS handshake with the local server would
    // fail before any status or body is read.
    options.extra_ca_file = TestCa::shared().ca_file();
    auto client = common::HttpClient::create(options);
    EXPECT_TRUE(client);
    return check_for_update(*client, server.url("/v1/launcher/latest?target=linux&arch=x86_64&current=1.2.9"), key,
                            *parse_semantic_version("1.2.9"));
  }
  FakeHttpsServer server;
};

TEST_F(UpdateCheck, OffersOnlyANewerRelease) {
  const std::string release = R"({"version":"%","url":"https://h/l","signature":"s"})";
  const auto with = [&](const std::string& version) {
    std::string body = release;
    return body.replace(body.find('%'), 1, version);
  };
  const auto newer = check(200, with("1.3.0"));
  ASSERT_TRUE(newer) << newer.error().display();
  ASSERT_TRUE(*newer);
  EXPECT_EQ((*newer)->version, "1.3.0");
  // Equal, older, equal apart from build data, and a pre-release of the installed version: none
  // ranks above 1.2.9, so each succeeds with an empty optional.
  for (const char* version : {"1.2.9", "1.2.8", "1.2.9+rebuild", "1.2.9-rc.1"}) {
    const auto none = check(200, with(version));
    ASSERT_TRUE(none) << none.error().display();
    EXPECT_FALSE(*none) << version;
  }
  EXPECT_EQ(server.requests_to("/v1/launcher/latest").back().header("Accept"), "application/json");
}

TEST_F(UpdateCheck, NoContentIsNoUpdateAndOtherStatusesAreErrors) {
  const auto none = check(204, "");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_FALSE(check(404, ""));
  EXPECT_FALSE(check(500, "{}"));
  // 2.0.0 is newer, but without url and signature the body must give an error, not pass for "no
  // update".
  EXPECT_FALSE(check(200, R"({"version":"2.0.0"})"));
}

TEST_F(UpdateCheck, RefusesAnAddressThatIsNotHttps) {
  auto client = common::HttpClient::create();
  ASSERT_TRUE(client);
  const auto refused =
      check_for_update(*client, "http://127.0.0.1:1/v1/launcher/latest", key, *parse_semantic_version("1.2.9"));
  ASSERT_FALSE(refused);
  // Matching the exact message shows that the scheme caused the refusal, since a failed connection
  // would also give an error.
  EXPECT_EQ(refused.error().display(), "adresse de mise à jour non https");
}

}  // namespace
}  // namespace orvane::updater
