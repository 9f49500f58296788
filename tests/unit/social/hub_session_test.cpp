#include "social/hub_session.hpp"

#include <gtest/gtest.h>

#include "common/digest.hpp"
#include "common/url.hpp"
#include "fakes/accounts_world.hpp"
#include "fakes/fixed_clock.hpp"
#include "social/hub_feed.hpp"

namespace orvane::social {
namespace {

using namespace std::chrono_literals;
using testing::AccountsWorld;
using testing::FakeRequest;
using testing::FakeResponse;

constexpr const char* session_path = "/v1/me/session";
constexpr std::uint64_t now_secs = 1'800'000'000;

class HubSessionTest : public ::testing::Test {
 protected:
  // The player read as a hub call reads it: the hub-session clear count first.
  HubPlayer player() {
    const std::uint64_t clears = world.fake.app.social.clears();
    return HubPlayer{
        .session = {.name = "Alex_Orvane", .uuid = "0123abcd-4567-89ef-0123-456789abcdef", .access_token = "mc-token"},
        .hub_clears_seen = clears};
  }
  common::Result<std::string> ensure(std::string_view base = {}) { return ensure_for(player(), base); }
  common::Result<std::string> ensure_for(const HubPlayer& read, std::string_view base = {}) {
    auto client = common::http_client();
    if (!client) return common::fail(std::move(client).error());
    const HubServices services{.clock = clock, .join = {.sleeper = world.time, .attempt_limit = 8000ms}};
    return ensure_hub_session(*client, base.empty() ? common::hub_base_url() : std::string(base), read,
                              world.fake.app.social, services);
  }
  void hub_answers(std::string body, int status = 200) {
    world.server.on("POST", session_path, [body, status](const FakeRequest&) {
      return FakeResponse{status, body, {{"Content-Type", "application/json"}}};
    });
  }

  AccountsWorld world;
  testing::FixedClock clock{std::chrono::seconds(now_secs)};
};

TEST_F(HubSessionTest, JoinsWithTheNonceDerivedServerIdThenStoresTheHubAnswer) {
  hub_answers(R"({"token":"hub-1","exp":1800003600,"extra":true})");
  auto token = ensure();
  ASSERT_TRUE(token) << token.error().display();
  EXPECT_EQ(*token, "hub-1");
  const auto hub = world.server.requests_to(session_path).at(0);
  const auto body = common::Json::parse(hub.body);
  const std::string nonce = body.at("nonce");
  EXPECT_EQ(hub.body, R"({"nonce":")" + nonce + R"(","username":"Alex_Orvane"})");
  EXPECT_EQ(nonce.size(), 32u);
  const auto join = common::Json::parse(world.server.requests_to("/session/minecraft/join").at(0).body);
  EXPECT_EQ(join.at("serverId"), common::sha1_hex(nonce, "social"));
  EXPECT_EQ(world.fake.app.social.get()->exp, 1800003600u);
}

TEST_F(HubSessionTest, ReusesAStoredSessionOnlyWhileMoreThan120SecondsRemain) {
  EXPECT_FALSE(reusable(now_secs + 120, now_secs));
  EXPECT_TRUE(reusable(now_secs + 121, now_secs));
  EXPECT_TRUE(reusable(121, 0));  // a clock before 1970 reads as 0
  EXPECT_FALSE(reusable(std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max() - 1));

  world.fake.app.social.store(core::HubSession{.token = "held", .exp = now_secs + 121});
  EXPECT_EQ(*ensure(), "held");
  EXPECT_TRUE(world.server.requests().empty());

  world.fake.app.social.store(core::HubSession{.token = "stale", .exp = now_secs + 120});
  hub_answers(R"({"token":"renewed","exp":1800003600})");
  EXPECT_EQ(*ensure(), "renewed");
  EXPECT_EQ(world.fake.app.social.get()->token, "renewed");
}

TEST_F(HubSessionTest, AnUnreadableOrRefusedAnswerFailsWithTheNetworkKindAndKeepsTheStoredSession) {
  const std::pair<const char*, int> answers[] = {
      {R"({"token":"t","exp":-5})", 200}, {R"({"exp":5})", 200}, {R"({"token":"t","exp":1.5})", 200}, {"{}", 403}};
  for (const auto& [body, status] : answers) {
    world.fake.app.social.store(core::HubSession{.token = "stale", .exp = 1});
    hub_answers(body, status);
    auto token = ensure();
    ASSERT_FALSE(token) << body;
    EXPECT_EQ(token.error().kind(), common::CommandError::Kind::network) << body;
    EXPECT_EQ(world.fake.app.social.get()->token, "stale");
  }
}

TEST_F(HubSessionTest, AJoinFailureIsReturnedUnchanged) {
  world.server.on("POST", "/session/minecraft/join", [](const FakeRequest&) { return FakeResponse{403, "", {}}; });
  auto token = ensure();
  ASSERT_FALSE(token);
  EXPECT_EQ(token.error().display(), "session Minecraft refusée par Mojang (403 Forbidden), reconnectez-vous");
  EXPECT_EQ(world.count(session_path), 0u);
}

TEST_F(HubSessionTest, ARenewalThatEndsAfterAClearIsNotStored) {
  world.server.on("POST", session_path, [this](const FakeRequest&) {
    core::clear_hub_session(world.fake.app.social);
    return FakeResponse{200, R"({"token":"late","exp":1800003600})", {{"Content-Type", "application/json"}}};
  });
  EXPECT_EQ(*ensure(), "late");
  EXPECT_FALSE(world.fake.app.social.get());
}

TEST_F(HubSessionTest, ASignOutBetweenCopyingThePlayerAndTheCallKeepsItsHubSessionFromBeingStored) {
  world.sign_in();
  const auto read = hub_player(world.fake.app.session, world.fake.app.social);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->session.name, "Alex_Orvane");
  (void)world.run("logout");
  hub_answers(R"({"token":"for-the-player-who-left","exp":1800003600})");
  EXPECT_EQ(*ensure_for(*read), "for-the-player-who-left");
  EXPECT_FALSE(world.fake.app.social.get());

  EXPECT_FALSE(hub_player(world.fake.app.session, world.fake.app.social));
}

TEST_F(HubSessionTest, TrailingSlashesOfTheBaseGiveTheSameAddress) {
  hub_answers(R"({"token":"t","exp":1800003600})");
  ASSERT_TRUE(ensure(world.server.base_url() + "//"));
  EXPECT_EQ(world.count(session_path), 1u);
}

TEST(HubFeed, AsksForFrenchOnlyForExactlyFr) {
  AccountsWorld world;
  const std::pair<const char*, const char*> cases[] = {
      {"fr", "fr"}, {"de", "en"}, {"FR", "en"}, {"fr-FR", "en"}, {"", "en"}};
  for (const auto& [given, asked] : cases) {
    const auto feed = world.run("launcher_feed", R"({"lang":")" + std::string(given) + R"("})");
    ASSERT_TRUE(feed.ok) << feed.payload;
    EXPECT_EQ(world.server.requests().back().target, std::string("/v1/launcher/feed?lang=") + asked);
    EXPECT_EQ(feed.payload, std::string(R"({"lang":")") + asked + R"(","news":[{"title":"Saison )" + asked +
                                R"(","url":"https://news.example/1"}]})");
  }
}

TEST(HubFeed, PassesTheDocumentSortedWithTheLastOfARepeatedMemberAndRefusesErrors) {
  AccountsWorld world;
  world.server.serve("/v1/launcher/feed", 200, R"({"z":1,"a":{"y":2,"b":3},"z":4})", "application/json");
  EXPECT_EQ(world.run("launcher_feed", R"({"lang":"fr"})").payload, R"({"a":{"b":3,"y":2},"z":4})");
  for (const auto& [status, body] : {std::pair{500, "{}"}, std::pair{200, "<html>"}}) {
    world.server.serve("/v1/launcher/feed", status, body, "application/json");
    const auto failed = world.run("launcher_feed", R"({"lang":"fr"})");
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.payload.starts_with("réseau: ")) << failed.payload;
  }
  EXPECT_FALSE(world.run("launcher_feed").ok);  // `lang` is required
}

}  // namespace
}  // namespace orvane::social
