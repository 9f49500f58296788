/*
 * Checks how a launch reacts when it asks for an attestation, and how errors are sorted into
 * categories. The attestation tests build an AccountsWorld, set up answers or settings, then go
 * through attest(), which signs in, sends the request and flattens the result into an Outcome.
 * Three endings are told apart: a token, a launch without a token but with a warning, and a
 * refusal that stops the launch.
 */
#include "launch/attestation.hpp"

#include <gtest/gtest.h>

#include "common/digest.hpp"
#include "common/settings.hpp"
#include "fakes/accounts_world.hpp"
#include "telemetry/classify_error.hpp"

namespace orvane::launch {
namespace {

using testing::AccountsWorld;
using testing::FakeRequest;
using testing::FakeResponse;

constexpr const char* report = R"({"pack":"1.0.0","mods":[{"name":"a.jar","sha256":"00"}]})";
// The pointer leads into a static string that the next call overwrites, so a caller must copy the
// text at once. The table below does: each Outcome builds its own string before the next row is
// evaluated.
const char* warning_of(const char* cause) {
  static std::string text;
  text = std::string("Jeu lancé sans attestation (") + cause + ") : certains serveurs Orvane refuseront la connexion.";
  return text.c_str();
}

struct Outcome {
  std::string token;  // empty: none
  std::string shown;  // the warning, or the refusal text
  bool refused = false;
};

// A missing token or warning becomes empty text, so absent and empty cannot be told apart in the
// Outcome.
Outcome attest(AccountsWorld& world) {
  world.sign_in();
  const auto result = request_attestation(*world.fake.app.session.get(), report, {.sleeper = world.time});
  if (!result) return {"", result.error().error.display(), true};
  return {result->token.value_or(""), result->warning.value_or(""), false};
}

TEST(Attestation, HubAnswers) {
  struct Case {
    int status;
    std::string body;
    Outcome expected;
  };
  // A failing status refuses only with a readable error code: 403 with banned refuses, while 403
  // with an HTML body, or 503 with the same code, just warns. Codes are case-sensitive, so Banned
  // gets the generic refusal. The detail is printed as compact JSON, which keeps a string's quotes
  // and drops the space in the list. The cut-off token body has 20 characters, hence the error at
  // column 21, and the expected warning ends before the text read so far, so no part of the token
  // is shown.
  const Case cases[] = {
      {200, R"({"token":"att-1","extra":1})", {"att-1", "", false}},
      {201, R"({"token":"att-2"})", {"att-2", "", false}},
      {200, R"({"token":5})", {"", warning_of("json: missing string field `token`"), false}},
      {200,
       R"({"token":"att-secret)",
       {"",
        warning_of("json: parse error at line 1, column 21: syntax error while parsing value - invalid string: missing "
                   "closing quote"),
        false}},
      {404, "", {"", warning_of("Hub Orvane indisponible (404 Not Found)"), false}},
      {503, R"({"error":"banned"})", {"", warning_of("Hub Orvane indisponible (503 Service Unavailable)"), false}},
      {403, "<html>", {"", warning_of("Hub Orvane indisponible (403 Forbidden)"), false}},
      {403, R"({"error":"banned"})", {"", "Ce compte est banni d'Orvane Valtrek : ", true}},
      {403, R"({"error":"banned","reason":"triche"})", {"", "Ce compte est banni d'Orvane Valtrek : triche", true}},
      {403,
       R"({"error":"not_open"})",
       {"", "Orvane Valtrek n'est pas encore ouvert : seuls les testeurs peuvent jouer pour l'instant.", true}},
      {401, R"({"error":"not_joined"})", {"", "Identité Minecraft non confirmée par Mojang, réessayez.", true}},
      {409, R"({"error":"pack_outdated"})", {"", "Le pack n'est plus à jour : mettez-le à jour avant de jouer.", true}},
      {422,
       R"({"error":"mods_modified","detail":["x.jar", "y.jar"]})",
       {"", R"(Mods non reconnus par le Hub : ["x.jar","y.jar"])", true}},
      {422, R"({"error":"mods_modified","detail":"x.jar"})", {"", R"(Mods non reconnus par le Hub : "x.jar")", true}},
      {422, R"({"error":"mods_modified"})", {"", "Mods non reconnus par le Hub : ", true}},
      {403, R"({"error":"Banned"})", {"", "Attestation refusée (Banned)", true}},
      {418, R"({"error":"teapot"})", {"", "Attestation refusée (teapot)", true}},
      {499, R"({"reason":"no code"})", {"", warning_of("Hub Orvane indisponible (499 <unknown status code>)"), false}},
  };
  for (const auto& c : cases) {
    // A fresh world for each row keeps the handlers apart; it also ends before c does, which the
    // handler captures by reference.
    AccountsWorld world;
    world.server.on("POST", "/v1/attest", [&c](const FakeRequest&) {
      return FakeResponse{c.status, c.body, {{"Content-Type", "application/json"}}};
    });
    const Outcome got = attest(world);
    EXPECT_EQ(got.token, c.expected.token) << c.status << " " << c.body;
    EXPECT_EQ(got.shown, c.expected.shown) << c.status << " " << c.body;
    EXPECT_EQ(got.refused, c.expected.refused) << c.status << " " << c.body;
  }
}

TEST(Attestation, TheServerIdIsTheSha1OfTheNonceAndTheReportSentToTheHub) {
  AccountsWorld world;
  world.server.on("POST", "/v1/attest", [](const FakeRequest&) { return FakeResponse{200, R"({"token":"t"})", {}}; });
  ASSERT_EQ(attest(world).token, "t");
  const auto joins = world.server.requests_to("/session/minecraft/join");
  const auto attests = world.server.requests_to("/v1/attest");
  ASSERT_EQ(joins.size(), 1u);
  ASSERT_EQ(attests.size(), 1u);
  const auto join = common::Json::parse(joins[0].body);
  const auto body = common::Json::parse(attests[0].body);
  // Looks at the raw text, since lookups by key in the parsed body would not show the order.
  EXPECT_EQ(attests[0].body.substr(0, 10), R"({"nonce":")") << "members in their order";
  EXPECT_EQ(body["report"], report);
  EXPECT_EQ(body["username"], "Alex_Orvane");
  EXPECT_EQ(body["nonce"].get<std::string>().size(), 32u);
  // The hash covers the report string as it was sent, after the nonce; reformatting the report or
  // swapping the two would change serverId.
  EXPECT_EQ(join["serverId"], common::sha1_hex(body["nonce"].get<std::string>(), body["report"].get<std::string>()));
  EXPECT_EQ(join["accessToken"], testing::FakeAccounts::minecraft_access);
  EXPECT_EQ(attests[0].header("Content-Type"), "application/json");
}

TEST(Attestation, MojangRefusalsStopTheLaunchButAnUnreachableHubDoesNot) {
  {
    AccountsWorld world;
    world.server.on("POST", "/session/minecraft/join", [](const FakeRequest&) { return FakeResponse{503, "", {}}; });
    const Outcome got = attest(world);
    EXPECT_TRUE(got.refused);
    EXPECT_EQ(got.shown, "serveurs de Mojang indisponibles (503 Service Unavailable), réessayez dans un instant");
    // A zero count shows that the join comes before the Hub request and that its failure ends the
    // attempt.
    EXPECT_EQ(world.count("/v1/attest"), 0u);
  }
  {
    AccountsWorld world;
    auto settings = *common::current_settings();
    settings.hub = "https://127.0.0.1:1";
    common::set_settings_for_testing(settings);
    const Outcome got = attest(world);
    EXPECT_FALSE(got.refused);
    // Just the start is compared, because the rest is the network error's own wording.
    EXPECT_TRUE(got.shown.starts_with("Jeu lancé sans attestation (réseau: ")) << got.shown;
  }
}

TEST(ClassifyError, KindsThenWordsInOrder) {
  using common::CommandError;
  // The kind wins over the words, so json("mods") is bad_data. Messages are searched in a fixed
  // order: a text with both hash and signature is hash, and a ban that mentions mods stays banned.
  const std::pair<CommandError, const char*> cases[] = {
      {CommandError::io("x"), "disk"},
      {CommandError::json("mods"), "bad_data"},
      {CommandError::network("x"), "network"},
      {CommandError::message("hash signature"), "hash"},
      {CommandError::message("signature banni"), "signature"},
      {CommandError::message("Ce compte est banni d'Orvane Valtrek : mods"), "banned"},
      {CommandError::message("Mods non reconnus par le Hub : []"), "other"},
      {CommandError::message("le dossier mods a été modifié"), "mods_modified"},
      {CommandError::message("serveurs de Mojang indisponibles"), "other"},
  };
  for (const auto& [error, category] : cases) EXPECT_EQ(telemetry::classify_error(error), category) << error.display();
}

}  // namespace
}  // namespace orvane::launch
