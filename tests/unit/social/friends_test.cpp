#include "social/friends.hpp"

#include <gtest/gtest.h>

#include "fakes/accounts_world.hpp"

namespace orvane::social {
namespace {

using testing::AccountsWorld;
using testing::FakeRequest;
using testing::FakeResponse;

constexpr const char* friends_path = "/v1/me/friends";

void hub_friends(AccountsWorld& world, std::string body, int status = 200) {
  world.server.on("GET", friends_path, [body, status](const FakeRequest&) {
    return FakeResponse{status, body, {{"Content-Type", "application/json"}}};
  });
}

TEST(Friends, SocialOffOrNobodySignedInGivesAnEmptyListWithoutAnyRequest) {
  AccountsWorld world;
  world.social_on = false;
  world.sign_in();
  EXPECT_EQ(world.run("friends").payload, "[]");
  world.social_on = true;
  world.fake.app.session.clear();
  EXPECT_EQ(world.run("friends").payload, "[]");
  EXPECT_TRUE(world.server.requests().empty());
}

TEST(Friends, WritesTheFourMembersInTheHubsOrderWithTheBearerToken) {
  AccountsWorld world;
  world.sign_in();
  hub_friends(world, R"({"friends":[{"uuid":"b","name":"Zed","online":false,"extra":1},)"
                     R"({"uuid":"a","name":"Ann","online":true,"server":null},)"
                     R"({"uuid":"c","name":"Cy","online":true,"server":"survie"}],"more":true})");
  const auto friends = world.run("friends");
  ASSERT_TRUE(friends.ok) << friends.payload;
  EXPECT_EQ(friends.payload, R"([{"uuid":"b","name":"Zed","online":false,"server":null},)"
                             R"({"uuid":"a","name":"Ann","online":true,"server":null},)"
                             R"({"uuid":"c","name":"Cy","online":true,"server":"survie"}])");
  EXPECT_EQ(world.server.requests_to(friends_path).at(0).header("Authorization"), "Bearer hub-token-1");

  // The hub session is reused by the next call.
  hub_friends(world, R"({"friends":[]})");
  EXPECT_EQ(world.run("friends").payload, "[]");
  EXPECT_EQ(world.count("/v1/me/session"), 1u);
}

TEST(Friends, AnswersThatDoNotReadOrRefuseFailAndOnly401ForgetsTheHubSession) {
  struct Case {
    int status;
    const char* body;
    const char* shown;  // a prefix
    bool forgets;
  };
  const Case cases[] = {
      {200, R"({"friends":[{"uuid":"a","name":"Ann"}]})", "réseau: error decoding response body", false},
      {200, R"({"amis":[]})", "réseau: error decoding response body", false},
      {200, R"({"friends":null})", "réseau: error decoding response body", false},
      {401, "{}", "session expirée, réessayez", true},
      {403, "{}", "réseau: HTTP status 403 Forbidden", false},
      {404, "{}", "réseau: HTTP status 404 Not Found", false},
  };
  for (const auto& c : cases) {
    AccountsWorld world;
    world.sign_in();
    hub_friends(world, c.body, c.status);
    const auto failed = world.run("friends");
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.payload.starts_with(c.shown)) << failed.payload;
    EXPECT_EQ(!world.fake.app.social.get(), c.forgets) << c.status;
  }
}

}  // namespace
}  // namespace orvane::social
