/*
 * Drives the join call against a fake accounts server and checks its retries, the wording of its
 * failures, the body it posts and its time limit. The helper join builds a common::http_client and
 * passes the world's fake time as the sleeper, so each test can read back the pauses with waits()
 * and the attempts with count(join_path). Both records belong to the world, which is why each case
 * builds a fresh one.
 */
#include "auth/mojang_join.hpp"

#include <gtest/gtest.h>

#include "fakes/accounts_world.hpp"

namespace orvane::auth {
namespace {

using namespace std::chrono_literals;
using testing::AccountsWorld;
using testing::FakeRequest;
using testing::FakeResponse;

constexpr const char* join_path = "/session/minecraft/join";

// A client that cannot be built comes back as a failed status, so the caller's expectation reports
// it. The limit covers a single attempt, not the whole call: the last test still sees three
// requests with 200 ms.
common::Status join(AccountsWorld& world, std::string_view profile_id, std::chrono::milliseconds limit = 8000ms) {
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  return join_mojang_session(*client, "mc-token", profile_id, "server-id",
                             {.sleeper = world.time, .attempt_limit = limit});
}

TEST(MojangJoin, RetriesTransientAnswersAfterOneAndThenTwoAndAHalfSeconds) {
  struct Case {
    // Given in order, one per request; the last one repeats if more requests come.
    std::vector<int> statuses;
    std::size_t requests;
    std::string shown;  // empty: success
  };
  // A 5xx or 429 is tried again, up to three requests, while 401 and 403 end the call at once,
  // even after a retry. The message names the last status: 500, 429, 429 reports 429.
  const Case cases[] = {
      {{503, 503, 204}, 3, ""},
      {{429, 200}, 2, ""},
      {{503, 503, 503}, 3, "serveurs de Mojang indisponibles (503 Service Unavailable), réessayez dans un instant"},
      {{500, 429, 429}, 3, "serveurs de Mojang indisponibles (429 Too Many Requests), réessayez dans un instant"},
      {{403}, 1, "session Minecraft refusée par Mojang (403 Forbidden), reconnectez-vous"},
      {{503, 401}, 2, "session Minecraft refusée par Mojang (401 Unauthorized), reconnectez-vous"},
  };
  for (const auto& c : cases) {
    AccountsWorld world;
    // Held by pointer because the handler's call operator is const and could not advance a counter
    // captured by value. With {503, 401} the requests read index 0, then 1, and a surplus one
    // would read 1 again instead of throwing, leaving the request count to reveal it.
    auto next = std::make_shared<std::size_t>(0);
    world.server.on("POST", join_path, [c, next](const FakeRequest&) {
      return FakeResponse{c.statuses.at(std::min((*next)++, c.statuses.size() - 1)), "", {}};
    });
    const auto joined = join(world, "0123abcd-4567-89ef-0123-456789abcdef");
    EXPECT_EQ(joined ? std::string() : joined.error().display(), c.shown);
    EXPECT_EQ(world.count(join_path), c.requests);
    // Pauses lie only between attempts: one request gives none, two give 1000 ms, and three
    // failures give both without a pause after the last.
    const std::vector<std::chrono::milliseconds> all_waits{1000ms, 2500ms};
    EXPECT_EQ(world.time.waits(),
              std::vector(all_waits.begin(),
                          all_waits.begin() + static_cast<long>(std::min<std::size_t>(c.requests - 1, 2))));
  }
}

TEST(MojangJoin, SendsTheProfileIdWithoutHyphens) {
  AccountsWorld world;
  ASSERT_TRUE(join(world, "0123abcd-4567-89ef-0123-456789abcdef"));
  ASSERT_TRUE(join(world, "0123abcd456789ef0123456789abcdef"));
  const auto requests = world.server.requests_to(join_path);
  // Compared as text, so the order of the members counts as well as the id, which both spellings
  // must reduce to the same digits.
  const std::string body =
      R"({"accessToken":"mc-token","selectedProfile":"0123abcd456789ef0123456789abcdef","serverId":"server-id"})";
  EXPECT_EQ(requests.at(0).body, body);
  EXPECT_EQ(requests.at(1).body, body);
  EXPECT_EQ(requests.at(0).header("Content-Type"), "application/json");
}

TEST(MojangJoin, AnAttemptWithoutAnswerEndsAtItsLimitAndTheThirdFailsWithTheNetworkKind) {
  AccountsWorld world;
  world.server.never_answer(join_path);
  const auto started = std::chrono::steady_clock::now();
  const auto joined = join(world, "id", 200ms);
  ASSERT_FALSE(joined);
  EXPECT_EQ(joined.error().kind(), common::CommandError::Kind::network);
  EXPECT_EQ(world.count(join_path), 3u);
  EXPECT_EQ(world.time.waits(), (std::vector<std::chrono::milliseconds>{1000ms, 2500ms}));
  // This is real time. One unanswered attempt at the default of 8 s would already exceed the
  // bound, so passing shows that the 200 ms limit is applied.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace orvane::auth
