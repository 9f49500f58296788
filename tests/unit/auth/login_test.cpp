#include "auth/login.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "fakes/accounts_world.hpp"

namespace orvane::auth {
namespace {

using namespace std::chrono_literals;
using testing::AccountsWorld;
using testing::FakeRequest;
using testing::FakeResponse;

constexpr const char* token_path = "/consumers/oauth2/v2.0/token";
constexpr const char* code_json =
    R"({"user_code":"ABCD-EFGH","device_code":"fake-device-code","verification_uri":"https://microsoft.example/link","interval":0,"expires_in":900})";

FakeResponse json(std::string body, int status = 200) {
  return FakeResponse{status, std::move(body), {{"Content-Type", "application/json"}}};
}

// Answers the token endpoint from a script, one answer per poll; the last one repeats.
void script_token_answers(AccountsWorld& world, std::vector<FakeResponse> answers) {
  auto next = std::make_shared<std::size_t>(0);
  world.server.on("POST", token_path, [answers, next](const FakeRequest&) {
    const std::size_t at = std::min(*next, answers.size() - 1);
    ++*next;
    return answers[at];
  });
}

std::string finish_args(std::uint64_t interval, std::uint64_t expires_in) {
  return R"({"code":{"user_code":"U","device_code":"fake-device-code","verification_uri":"https://v","interval":)" +
         std::to_string(interval) + R"(,"expires_in":)" + std::to_string(expires_in) + "}}";
}

const FakeResponse pending = json(R"({"error":"authorization_pending"})", 400);
const FakeResponse slow_down = json(R"({"error":"slow_down"})", 400);
const FakeResponse granted = json(R"({"access_token":"fake-microsoft-access","refresh_token":"rotated"})");

TEST(LoginBegin, AnswersTheFiveMembersOnlyAndMapsRefusals) {
  AccountsWorld world;
  const auto begun = world.run("login_begin");
  ASSERT_TRUE(begun.ok) << begun.payload;
  EXPECT_EQ(begun.payload, code_json);  // Microsoft's `message` is dropped
  const auto form = world.server.requests_to("/consumers/oauth2/v2.0/devicecode").at(0).body;
  EXPECT_EQ(form,
            "client_id=" + common::current_settings()->oauth_client_id + "&scope=XboxLive.signin%20offline_access");

  struct Case {
    FakeResponse answer;
    std::string shown;
  };
  const Case cases[] = {
      {json(R"({"error":"invalid_client","error_description":"client inconnu"})", 400),
       "Microsoft refuse la demande de code : client inconnu"},
      {json(R"({"error":"invalid_client"})", 401), "Microsoft refuse la demande de code : erreur inconnue"},
      {json(R"([1])", 500), "Microsoft refuse la demande de code : erreur inconnue"},
      {json(R"({"user_code":"U","device_code":"D","verification_uri":"V","interval":5})"),
       "json: missing field `expires_in`"},
      {json("<html>", 200), "réseau: error decoding response body"},
  };
  for (const auto& c : cases) {
    world.server.on("POST", "/consumers/oauth2/v2.0/devicecode", [c](const FakeRequest&) { return c.answer; });
    const auto refused = world.run("login_begin");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.payload.starts_with(c.shown)) << refused.payload;
  }
}

TEST(LoginFinish, PollsAfterEachIntervalUntilGrantedThenSignsInAndStoresTheToken) {
  AccountsWorld world;
  script_token_answers(world, {pending, slow_down, granted});
  const auto finished = world.run("login_finish", finish_args(1, 900));
  ASSERT_TRUE(finished.ok) << finished.payload;
  EXPECT_EQ(finished.payload, R"({"name":"Alex_Orvane","uuid":"0123abcd-4567-89ef-0123-456789abcdef"})");

  // 1 s before the first and second polls, then 6 s after the slow_down, in 500 ms slices.
  EXPECT_EQ(world.time.waits().size(), 2u + 2u + 12u);
  EXPECT_EQ(world.time.waits().front(), 500ms);
  const auto polls = world.server.requests_to(token_path);
  ASSERT_EQ(polls.size(), 3u);
  EXPECT_EQ(polls[0].body, "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&client_id=" +
                               common::current_settings()->oauth_client_id + "&device_code=fake-device-code");
  EXPECT_EQ(world.credentials.refresh_token(), "rotated");
  ASSERT_TRUE(world.fake.app.session.get());
  EXPECT_EQ(world.fake.app.session.get()->access_token, testing::FakeAccounts::minecraft_access);
}

TEST(LoginFinish, IntervalZeroPollsEverySecondAndTwoSlowDownsRaiseFiveToFifteen) {
  AccountsWorld world;
  script_token_answers(world, {granted});
  ASSERT_TRUE(world.run("login_finish", finish_args(0, 900)).ok);
  EXPECT_EQ(world.time.waits().size(), 2u);

  AccountsWorld slowed;
  script_token_answers(slowed, {slow_down, slow_down, granted});
  ASSERT_TRUE(slowed.run("login_finish", finish_args(5, 900)).ok);
  EXPECT_EQ(slowed.time.waits().size(), 10u + 20u + 30u);
}

TEST(LoginFinish, EndsWithTheTextOfEachRefusal) {
  struct Case {
    FakeResponse answer;
    const char* shown;
  };
  const Case cases[] = {
      {json(R"({"error":"authorization_declined"})", 400), "connexion refusée"},
      {json(R"({"error":"expired_token","error_description":"trop tard"})", 400), "Microsoft : trop tard"},
      {json(R"({"error_description":null})", 400), "Microsoft : erreur inconnue"},
  };
  for (const auto& c : cases) {
    AccountsWorld world;
    script_token_answers(world, {c.answer});
    const auto refused = world.run("login_finish", finish_args(0, 900));
    EXPECT_EQ(refused.payload, c.shown);
    EXPECT_FALSE(world.fake.app.session.get());
  }
}

TEST(LoginFinish, ExpiryIsTestedBeforeEachWaitSoAnExpiringCodeIsPolledOnceMore) {
  AccountsWorld world;
  script_token_answers(world, {pending});
  const auto expired = world.run("login_finish", finish_args(3, 5));
  EXPECT_EQ(expired.payload, "code expiré, recommencez la connexion");
  // Polls at 3 s and 6 s: the deadline (5 s) passed during the second wait.
  EXPECT_EQ(world.count(token_path), 2u);
}

TEST(LoginFinish, ACancelEndsTheWaitWithinOneSliceAndNoPollFollows) {
  AccountsWorld world;
  script_token_answers(world, {pending});
  std::size_t slices = 0;
  world.time.on_wait = [&] {
    if (++slices == 3) (void)world.run("login_cancel");
  };
  const auto cancelled = world.run("login_finish", finish_args(5, 900));
  EXPECT_EQ(cancelled.payload, "connexion annulée");
  EXPECT_EQ(world.time.waits().size(), 3u);
  EXPECT_EQ(world.count(token_path), 0u);

  // Without a new login_begin the switch stays set: the next finish ends before any wait.
  EXPECT_EQ(world.run("login_finish", finish_args(0, 900)).payload, "connexion annulée");
  EXPECT_EQ(world.time.waits().size(), 3u);
  EXPECT_EQ(world.count(token_path), 0u);
  ASSERT_TRUE(world.run("login_begin").ok);
  script_token_answers(world, {granted});
  EXPECT_TRUE(world.run("login_finish", finish_args(0, 900)).ok);
}

TEST(LoginFinish, TheProcessExitStopsAWaitingSignIn) {
  AccountsWorld world;
  world.time.on_wait = [&] { world.stop_sign_in(); };
  EXPECT_EQ(world.run("login_finish", finish_args(600, 900)).payload, "connexion annulée");
  EXPECT_EQ(world.time.waits().size(), 1u);
  EXPECT_EQ(world.count(token_path), 0u);
}

TEST(LoginFinish, HugeIntervalAndExpiryDoNotWrapIntoAPollWithoutPause) {
  AccountsWorld world;
  script_token_answers(world, {granted});
  std::size_t slices = 0;
  world.time.on_wait = [&] {
    if (++slices == 50) (void)world.run("login_cancel");
  };
  const auto max = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(world.run("login_finish", finish_args(std::uint64_t{1} << 63, max)).payload, "connexion annulée");
  EXPECT_EQ(world.count(token_path), 0u);
}

TEST(LoginFinish, AGrantWithAnErrorStillSignsInAndOneWithoutRefreshTokenKeepsTheStoredOne) {
  AccountsWorld world;
  ASSERT_TRUE(world.credentials.write("VozudaDezuzudLauncher", "microsoft-refresh-token", "older"));
  script_token_answers(world, {json(R"({"access_token":"fake-microsoft-access","error":"odd"})")});
  EXPECT_TRUE(world.run("login_finish", finish_args(0, 900)).ok);
  EXPECT_EQ(world.credentials.refresh_token(), "older");
}

TEST(LoginFinish, AChainFailureKeepsTheNewRefreshTokenAndTheEarlierSession) {
  AccountsWorld world;
  world.fake.app.session.store(core::MinecraftSession{.name = "earlier", .uuid = "u", .access_token = "t"});
  world.server.on("GET", "/minecraft/profile", [](const FakeRequest&) { return json("{}", 404); });
  script_token_answers(world, {granted});
  EXPECT_EQ(world.run("login_finish", finish_args(0, 900)).payload,
            "ce compte ne possède pas Minecraft : Java Edition");
  EXPECT_EQ(world.credentials.refresh_token(), "rotated");
  EXPECT_EQ(world.fake.app.session.get()->name, "earlier");
}

TEST(LoginFinish, ASignOutDuringTheSignInWinsAndNothingIsStored) {
  AccountsWorld world;
  script_token_answers(world, {pending, granted});
  world.time.on_wait = [&] {
    if (world.time.waits().size() == 1) (void)world.run("logout");
  };
  EXPECT_EQ(world.run("login_finish", finish_args(0, 900)).payload, "connexion annulée");
  EXPECT_FALSE(world.credentials.refresh_token());
  EXPECT_FALSE(world.fake.app.session.get());

  // The same when the sign-out comes while the chain runs, after the token was stored.
  AccountsWorld late;
  script_token_answers(late, {granted});
  late.server.on("POST", "/authentication/login_with_xbox", [&late](const FakeRequest&) {
    LoginCancel cancel;
    LoginServices login{.sleeper = late.time,
                        .clock = late.time,
                        .tokens = RefreshTokenStore(late.credentials, platform::linux_platform()),
                        .cancel = cancel};
    auth::logout(login, late.fake.app.session, late.fake.app.social);
    return json(R"({"access_token":"fake-minecraft-access"})");
  });
  EXPECT_EQ(late.run("login_finish", finish_args(0, 900)).payload, "connexion annulée");
  EXPECT_FALSE(late.credentials.refresh_token());
  EXPECT_FALSE(late.fake.app.session.get());
}

// A run that a cancel or a new sign-in ended leaves no credential of its own: the next
// start's `login_restore` must find nothing to sign in with.
TEST(LoginFinish, ACancelOrANewSignInBeforeTheChainEndsLeavesNoCredentialForTheNextStart) {
  const FakeResponse chain_answer = json(R"({"access_token":"fake-minecraft-access"})");
  const FakeResponse chain_refusal = json(R"({"error":"busy"})", 429);
  struct Case {
    const char* what;
    const char* path;  // the request during which it comes
    FakeResponse answer;
  };
  const Case cases[] = {
      {"login_cancel", token_path, granted},
      {"login_begin", token_path, granted},
      {"login_cancel", "/authentication/login_with_xbox", chain_answer},
      {"login_begin", "/authentication/login_with_xbox", chain_answer},
      {"login_cancel", "/authentication/login_with_xbox", chain_refusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " during " + c.path + " answered " + std::to_string(c.answer.status));
    AccountsWorld world;
    script_token_answers(world, {granted});
    world.server.on("POST", c.path, [&world, &c](const FakeRequest&) {
      (void)world.run(c.what);
      return c.answer;
    });
    EXPECT_EQ(world.run("login_finish", finish_args(0, 900)).payload, "connexion annulée");
    EXPECT_FALSE(world.credentials.refresh_token());
    EXPECT_FALSE(world.fake.app.session.get());
    EXPECT_EQ(world.run("login_restore").payload, "null");
  }
}

TEST(LoginFinish, ACodeArgumentThatIsNotADeviceCodeIsAnArgumentError) {
  AccountsWorld world;
  const auto refused = world.run("login_finish", R"({"code":{"user_code":"U"}})");
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.payload.starts_with("invalid args `code` for command `login_finish`: ")) << refused.payload;
  EXPECT_EQ(world.count(token_path), 0u);
}

TEST(LoginRestore, WithoutAStoredTokenAnswersNullWithoutAnyRequest) {
  AccountsWorld world;
  EXPECT_EQ(world.run("login_restore").payload, "null");
  EXPECT_TRUE(world.server.requests().empty());
}

TEST(LoginRestore, SignsInWithTheStoredTokenAndStoresTheRotatedOne) {
  AccountsWorld world;
  ASSERT_TRUE(world.credentials.write("VozudaDezuzudLauncher", "microsoft-refresh-token", "stored"));
  const auto restored = world.run("login_restore");
  ASSERT_TRUE(restored.ok) << restored.payload;
  EXPECT_EQ(restored.payload, R"({"name":"Alex_Orvane","uuid":"0123abcd-4567-89ef-0123-456789abcdef"})");
  EXPECT_EQ(world.server.requests_to(token_path).at(0).body,
            "grant_type=refresh_token&client_id=" + common::current_settings()->oauth_client_id +
                "&refresh_token=stored&scope=XboxLive.signin%20offline_access");
  EXPECT_EQ(world.credentials.refresh_token(), "fake-refresh-2");
  EXPECT_TRUE(world.fake.app.session.get());
}

TEST(LoginRestore, ARefusedGrantDeletesTheTokenAnOutageKeepsIt) {
  struct Case {
    FakeResponse answer;
    bool kept;
  };
  const Case cases[] = {
      {json(R"({"error":"invalid_grant","error_description":"révoqué"})", 400), false},
      {json(R"({})", 200), false},
      {json(R"({"error":"temporarily_unavailable"})", 503), true},
      {json(R"({"error":"throttled"})", 429), true},
  };
  for (const auto& c : cases) {
    AccountsWorld world;
    ASSERT_TRUE(world.credentials.write("VozudaDezuzudLauncher", "microsoft-refresh-token", "stored"));
    script_token_answers(world, {c.answer});
    EXPECT_EQ(world.run("login_restore").payload, "null");
    EXPECT_EQ(world.credentials.refresh_token().has_value(), c.kept) << c.answer.status;
    EXPECT_FALSE(world.fake.app.session.get());
  }
}

TEST(LoginRestore, ASignOutOrANewSignInDuringTheRestoreWinsWhateverMicrosoftAnswers) {
  for (const char* overtaking : {"logout", "login_begin"}) {
    for (const auto& answer : {granted, json(R"({"error":"invalid_grant"})", 400)}) {
      SCOPED_TRACE(std::string(overtaking) + " " + answer.body);
      AccountsWorld world;
      ASSERT_TRUE(world.credentials.write("VozudaDezuzudLauncher", "microsoft-refresh-token", "stored"));
      world.server.on("POST", token_path, [&world, overtaking, answer](const FakeRequest&) {
        (void)world.run(overtaking);
        // A new sign-in's token, which the late restore must not touch.
        (void)world.credentials.write("VozudaDezuzudLauncher", "microsoft-refresh-token", "newer");
        return answer;
      });
      EXPECT_EQ(world.run("login_restore").payload, "connexion annulée");
      EXPECT_EQ(world.credentials.refresh_token(), "newer");
      EXPECT_FALSE(world.fake.app.session.get());
    }
  }
}

TEST(LoginRestore, ARestoreWhoseChainEndsAfterANewSignInBeganLeavesTheSignedInPlayerAlone) {
  AccountsWorld world;
  world.fake.app.session.store(core::MinecraftSession{.name = "earlier", .uuid = "u", .access_token = "t"});
  ASSERT_TRUE(world.credentials.write("VozudaDezuzudLauncher", "microsoft-refresh-token", "stored"));
  world.server.on("POST", "/authentication/login_with_xbox", [&world](const FakeRequest&) {
    (void)world.run("login_begin");
    return json(R"({"access_token":"fake-minecraft-access"})");
  });
  EXPECT_EQ(world.run("login_restore").payload, "connexion annulée");
  EXPECT_EQ(world.fake.app.session.get()->name, "earlier");
  EXPECT_EQ(world.credentials.refresh_token(), "stored") << "the overtaken restore's rotated token is not kept";
}

TEST(LoginRestore, AClosedPortFailsWithTheNetworkKindAndKeepsTheToken) {
  AccountsWorld world;
  ASSERT_TRUE(world.credentials.write("VozudaDezuzudLauncher", "microsoft-refresh-token", "stored"));
  auto settings = *common::current_settings();
  {
    testing::FakeHttpsServer closed;
    settings.microsoft_login = closed.base_url();
  }
  common::set_settings_for_testing(settings);
  const auto failed = world.run("login_restore");
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.payload.starts_with("réseau: ")) << failed.payload;
  EXPECT_EQ(failed.payload.find("stored"), std::string::npos);
  EXPECT_EQ(world.credentials.refresh_token(), "stored");
}

TEST(LoginFinish, ABrokenTokenAnswerFailsWithoutQuotingTheBody) {
  AccountsWorld world;
  script_token_answers(world, {json(R"({"access_token":"secret-access","refresh_token":"secret-refr)")});
  const auto failed = world.run("login_finish", finish_args(0, 900));
  EXPECT_TRUE(failed.payload.starts_with("réseau: error decoding response body: ")) << failed.payload;
  EXPECT_EQ(failed.payload.find("secret"), std::string::npos) << failed.payload;
  EXPECT_FALSE(world.credentials.refresh_token());
}

TEST(Logout, ForgetsTokenSessionAndHubSessionEvenWhenSignedOut) {
  AccountsWorld world;
  EXPECT_EQ(world.run("logout").payload, "null");
  world.sign_in();
  world.fake.app.social.store(core::HubSession{.token = "hub", .exp = 1});
  ASSERT_TRUE(world.credentials.write("VozudaDezuzudLauncher", "microsoft-refresh-token", "stored"));
  EXPECT_EQ(world.run("logout").payload, "null");
  EXPECT_FALSE(world.fake.app.session.get());
  EXPECT_FALSE(world.fake.app.social.get());
  EXPECT_FALSE(world.credentials.refresh_token());
  EXPECT_TRUE(world.server.requests().empty());
  // Nobody signed in: the friends list is empty without a request.
  EXPECT_EQ(world.run("friends").payload, "[]");
  EXPECT_TRUE(world.server.requests().empty());
}

}  // namespace
}  // namespace orvane::auth
