#include "auth/minecraft_chain.hpp"

#include <gtest/gtest.h>

#include "fakes/accounts_world.hpp"

namespace orvane::auth {
namespace {

using testing::AccountsWorld;
using testing::FakeRequest;
using testing::FakeResponse;

FakeResponse json(std::string body, int status = 200) {
  return FakeResponse{status, std::move(body), {{"Content-Type", "application/json"}}};
}

common::Result<core::MinecraftSession> sign_in(AccountsWorld&) {
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  return minecraft_sign_in(*client, *common::current_settings(), "ms-token");
}

TEST(MinecraftChain, SendsTheFourRequestsWithTheirExactBodies) {
  AccountsWorld world;
  auto session = sign_in(world);
  ASSERT_TRUE(session) << session.error().display();
  EXPECT_EQ(session->name, "Alex_Orvane");
  EXPECT_EQ(session->uuid, "0123abcd-4567-89ef-0123-456789abcdef");
  EXPECT_EQ(session->access_token, testing::FakeAccounts::minecraft_access);

  const auto requests = world.server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].path, "/user/authenticate");
  EXPECT_EQ(requests[0].body, R"({"Properties":{"AuthMethod":"RPS","RpsTicket":"d=ms-token","SiteName":"127.0.0.1"},)"
                              R"("RelyingParty":"http://127.0.0.1","TokenType":"JWT"})");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[1].body, R"({"Properties":{"SandboxId":"RETAIL","UserTokens":["fake-xbox-token"]},)"
                              R"("RelyingParty":"rp://127.0.0.1/","TokenType":"JWT"})");
  EXPECT_EQ(requests[2].body, R"({"identityToken":"XBL3.0 x=fake-user-hash;fake-xsts-token"})");
  EXPECT_EQ(requests[3].method, "GET");
  EXPECT_EQ(requests[3].header("Authorization"), "Bearer fake-minecraft-access");
}

TEST(MinecraftChain, TheBuiltInHostsGiveTheServicesOwnIdentifiers) {
  const auto settings = common::built_in_settings();
  EXPECT_NE(xbox_user_auth_body(settings, "t").find(R"("RelyingParty":"http://auth.xboxlive.com")"), std::string::npos);
  EXPECT_NE(xbox_user_auth_body(settings, "t").find(R"("SiteName":"user.auth.xboxlive.com")"), std::string::npos);
  EXPECT_NE(xsts_body(settings, "t").find(R"("RelyingParty":"rp://api.minecraftservices.com/")"), std::string::npos);
  EXPECT_EQ(host_name_of("https://user@host.example:8443/path?q"), "host.example");
}

TEST(MinecraftChain, EachStepHasItsStatusRules) {
  struct Case {
    const char* path;
    FakeResponse answer;
    std::string shown;  // a prefix of the error text
  };
  const Case cases[] = {
      {"/user/authenticate", json("{}", 401), "Xbox Live : HTTP status 401 Unauthorized for url (https://127.0.0.1:"},
      {"/user/authenticate", json("{}", 302), "Xbox Live : jeton absent"},
      {"/user/authenticate", json("not json", 200), "réseau: error decoding response body"},
      {"/xsts/authorize", json("", 401), "réseau: error decoding response body"},
      {"/xsts/authorize", json(R"({"XErr":2148916238})", 401),
       "ce compte est un compte enfant : il doit être ajouté à une famille Microsoft"},
      {"/xsts/authorize", json(R"({"DisplayClaims":{"xui":[{"uhs":"h"}]}})"), "XSTS : jeton absent"},
      {"/xsts/authorize", json(R"({"Token":"t","DisplayClaims":{"xui":[]}})"), "XSTS : identifiant absent"},
      {"/authentication/login_with_xbox", json("not json", 403),
       "Mojang n'a pas encore approuvé cet ID d'application (403). Les étapes Microsoft et Xbox ont fonctionné."},
      {"/authentication/login_with_xbox", json("{}", 429), "Minecraft : réponse 429 Too Many Requests"},
      {"/authentication/login_with_xbox", json(R"({"access_token":5})"), "Minecraft : jeton absent"},
      {"/minecraft/profile", json("{}", 404), "ce compte ne possède pas Minecraft : Java Edition"},
      {"/minecraft/profile", json("{}", 500), "réseau: HTTP status 500 Internal Server Error for url"},
  };
  for (const auto& c : cases) {
    AccountsWorld world;
    const std::string method = std::string(c.path) == "/minecraft/profile" ? "GET" : "POST";
    world.server.on(method, c.path, [c](const FakeRequest&) { return c.answer; });
    auto session = sign_in(world);
    ASSERT_FALSE(session) << c.path;
    EXPECT_TRUE(session.error().display().starts_with(c.shown)) << session.error().display();
    EXPECT_EQ(session.error().display().find("ms-token"), std::string::npos);
  }
}

TEST(MinecraftChain, AProfileWithoutNameGivesAnEmptyName) {
  AccountsWorld world;
  world.server.on("GET", "/minecraft/profile", [](const FakeRequest&) { return json(R"({"id":"abc","name":7})"); });
  auto session = sign_in(world);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->name, "");
  EXPECT_EQ(session->uuid, "abc");
}

TEST(XstsRefusal, XErrSelectsTheMessage) {
  struct Case {
    const char* answer;
    const char* shown;
  };
  const Case cases[] = {
      {R"({"XErr":2148916233})",
       "ce compte Microsoft n'a pas de profil Xbox : connectez-vous une fois sur xbox.example pour le créer"},
      {R"({"XErr":2148916234})", "XSTS a refusé la connexion"},
      {R"({"XErr":2148916235})", "Xbox Live n'est pas disponible dans votre pays"},
      {R"({"XErr":2148916236})", "ce compte demande une vérification d'âge sur xbox.example"},
      {R"({"XErr":2148916237})", "ce compte demande une vérification d'âge sur xbox.example"},
      {R"({"XErr":2148916239})", "XSTS a refusé la connexion"},
      {R"({"XErr":0})", "XSTS a refusé la connexion"},
      {R"({"XErr":"2148916233"})", "XSTS a refusé la connexion"},
      {R"({"XErr":-2148916233})", "XSTS a refusé la connexion"},
      {R"({"XErr":2148916233.0})", "XSTS a refusé la connexion"},
      {R"({})", "XSTS a refusé la connexion"},
      {R"([2148916233])", "XSTS a refusé la connexion"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xsts_refusal_text(common::Json::parse(c.answer), "xbox.example"), c.shown) << c.answer;
}

}  // namespace
}  // namespace orvane::auth
