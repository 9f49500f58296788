/*
 * Registers canned answers for a whole sign-in on one fake HTTPS server and builds the settings
 * that send the launcher there. The constructor adds the handlers in four groups: Microsoft, the
 * Xbox to Minecraft chain, Mojang and the hub. What changes between requests (polls left, refresh
 * and session numbers) sits in shared atomic counters, which the handlers keep alive after the
 * registering function returns. Addresses in answers and settings come from the same server port,
 * so they agree.
 */
#include "fakes/fake_accounts.hpp"

#include <atomic>
#include <memory>

#include "common/base64.hpp"
#include "common/clock.hpp"
#include "common/json_write.hpp"
#include "common/settings.hpp"

namespace orvane::testing {
namespace {

using common::Json;

FakeResponse json_answer(const Json& body, int status = 200) {
  return FakeResponse{status, common::write_sorted_compact(body), {{"Content-Type", "application/json"}}};
}

std::string host_port(const FakeHttpsServer& server) { return "127.0.0.1:" + std::to_string(server.port()); }

void serve_microsoft(FakeHttpsServer& server, const FakeAccountsOptions& options) {
  // Without pending polls the answer asks for no wait, whatever interval_secs says; with
  // pending_polls = 3 and the default interval it asks for 1 second.
  const int interval = options.pending_polls > 0 ? options.interval_secs : 0;
  server.on("POST", "/consumers/oauth2/v2.0/devicecode", [interval](const FakeRequest&) {
    return json_answer({{"user_code", FakeAccounts::user_code},
                        {"device_code", FakeAccounts::device_code},
                        {"verification_uri", "https://microsoft.example/link"},
                        {"interval", interval},
                        {"expires_in", 900},
                        {"message", "Enter the code"}});
  });
  // Starts at the number in first_refresh, and is raised before use, so the first refresh answers
  // 2 and no token is handed out twice.
  auto rotation = std::make_shared<std::atomic<int>>(1);
  auto pending = std::make_shared<std::atomic<int>>(options.pending_polls);
  server.on("POST", "/consumers/oauth2/v2.0/token", [rotation, pending](const FakeRequest& request) {
    // Has to come before the device code check, which would refuse a refresh request as an unknown
    // code. The refresh token sent is not compared with the last one issued.
    if (request.param("grant_type") == "refresh_token") {
      return json_answer({{"access_token", FakeAccounts::microsoft_access},
                          {"refresh_token", "fake-refresh-" + std::to_string(++*rotation)}});
    }
    // Checked before the counter is touched, so a wrong code does not use up a pending poll.
    if (request.param("device_code") != FakeAccounts::device_code)
      return json_answer({{"error", "invalid_grant"}, {"error_description", "unknown device code"}}, 400);
    // fetch_sub gives the value before the subtraction: from 2, the polls see 2, 1 and 0, so two
    // are told to wait and the third gets the grant. Later polls see negative values and are
    // granted too.
    if (pending->fetch_sub(1) > 0) return json_answer({{"error", "authorization_pending"}}, 400);
    return json_answer(
        {{"access_token", FakeAccounts::microsoft_access}, {"refresh_token", FakeAccounts::first_refresh}});
  });
}

// The first three steps answer whatever the request holds; the profile alone checks its token, so
// it shows whether the launcher carried the chain's last token through.
void serve_chain(FakeHttpsServer& server, const FakeAccountsPlayer& player) {
  server.on("POST", "/user/authenticate", [](const FakeRequest&) {
    return json_answer({{"Token", FakeAccounts::xbox_token}});
  });
  server.on("POST", "/xsts/authorize", [](const FakeRequest&) {
    return json_answer({{"Token", FakeAccounts::xsts_token},
                        {"DisplayClaims", {{"xui", Json::array({{{"uhs", FakeAccounts::user_hash}}})}}}});
  });
  server.on("POST", "/authentication/login_with_xbox", [](const FakeRequest&) {
    return json_answer({{"access_token", FakeAccounts::minecraft_access}});
  });
  server.on("GET", "/minecraft/profile", [player](const FakeRequest& request) {
    if (request.header("Authorization") != std::string("Bearer ") + FakeAccounts::minecraft_access)
      return json_answer({{"error", "unauthorized"}}, 401);
    return json_answer({{"id", player.uuid}, {"name", player.name}});
  });
}

void serve_mojang(FakeHttpsServer& server, const FakeAccountsPlayer& player) {
  server.on("POST", "/session/minecraft/join", [](const FakeRequest&) { return FakeResponse{204, "", {}}; });
  // The session profile uses the uuid without dashes, in its path and its body:
  // 0123abcd-4567-89ef-0123-456789abcdef becomes 0123abcd456789ef0123456789abcdef. The Minecraft
  // services profile keeps the dashes.
  std::string id;
  for (const char c : player.uuid)
    if (c != '-') id.push_back(c);
  // The scheme is http although the server speaks HTTPS, so a client has to change it before
  // fetching the skin.
  const std::string skin_url = "http://" + host_port(server) + FakeAccounts::skin_path;
  const Json textures = {{"timestamp", 1}, {"profileName", player.name}, {"textures", {{"SKIN", {{"url", skin_url}}}}}};
  // The property's value is JSON inside base64 inside the JSON answer, so a reader decodes it and
  // then parses again.
  const std::string value = common::base64_encode(common::write_sorted_compact(textures));
  server.on("GET", "/session/minecraft/profile/" + id, [id, player, value](const FakeRequest&) {
    return json_answer(
        {{"id", id}, {"name", player.name}, {"properties", Json::array({{{"name", "textures"}, {"value", value}}})}});
  });
  server.serve(FakeAccounts::skin_path, 200, FakeAccounts::skin_png(), "image/png");
}

void serve_hub(FakeHttpsServer& server) {
  auto sessions = std::make_shared<std::atomic<int>>(0);
  // Numbered from 1, so a test can tell a renewed session from the first. The expiry is worked out
  // at each request, an hour ahead.
  server.on("POST", "/v1/me/session", [sessions](const FakeRequest&) {
    return json_answer(
        {{"token", "hub-token-" + std::to_string(++*sessions)}, {"exp", common::unix_now_secs() + 3600}});
  });
  server.on("GET", "/v1/launcher/feed", [](const FakeRequest& request) {
    // Echoes the language asked for: "fr" gives the title "Saison fr", and a request without one
    // gives "Saison ?".
    const std::string lang = request.param("lang").value_or("?");
    return json_answer(
        {{"lang", lang}, {"news", Json::array({{{"title", "Saison " + lang}, {"url", "https://news.example/1"}}})}});
  });
  server.on("GET", "/v1/me/friends", [](const FakeRequest&) {
    return json_answer(
        {{"friends", Json::array({{{"uuid", "f1"}, {"name", "Ami"}, {"online", true}, {"server", "survie"}}})}});
  });
  server.on("GET", "/v1/shop/catalog", [](const FakeRequest&) {
    return json_answer(
        {{"currency", "eur"},
         {"items", Json::array({{{"id", "kestrum-s1"}, {"grade", "kestrum"}, {"price", 499}, {"available", true}}})}});
  });
  server.on("GET", "/v1/me/grades", [](const FakeRequest&) { return json_answer({{"grades", Json::array()}}); });
  // The same host and port as stripe_checkout in settings_json; change both together.
  const std::string checkout = "https://" + host_port(server) + "/c/pay/cs_test_1";
  server.on("POST", "/v1/me/checkout", [checkout](const FakeRequest&) { return json_answer({{"url", checkout}}); });
}

}  // namespace

// The handlers capture copies of the player and options they need, not this object, so they still
// answer after it is gone.
FakeAccounts::FakeAccounts(FakeHttpsServer& server, FakeAccountsPlayer player, FakeAccountsOptions options)
    : server_(server), player_(std::move(player)) {
  serve_microsoft(server_, options);
  serve_chain(server_, player_);
  serve_mojang(server_, player_);
  serve_hub(server_);
}

// A 64×64 skin with a face (hair, eyes, mouth) in the face square and nothing elsewhere.
std::string FakeAccounts::skin_png() {
  static constexpr char png[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x40\x00\x00\x00\x40"
      "\x08\x06\x00\x00\x00\xaa\x69\x71\xde\x00\x00\x00\x66\x49\x44\x41\x54\x78\xda\xed\xd2\xb1\x09\x80"
      "\x30\x14\x45\xd1\x4c\xe1\x0c\x16\x8e\x90\xca\xd2\x11\x9c\xc4\x09\x1c\x4d\xdc\x4a\x49\x20\x56\xc6"
      "\x5e\xfe\x39\xf0\x20\xed\xbf\x24\x25\x00\x80\x8e\x65\x1a\xae\xaf\x09\x10\x21\xc0\xb1\xcf\xaf\x0b"
      "\x11\xa0\x77\x7c\x5b\x88\x00\x45\x5e\xcf\xe7\xe8\xf2\x2e\xc2\x04\x08\xff\x03\xda\xb6\x3c\xd6\x85"
      "\x0d\x10\xf2\x07\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xbf\x73\x03\xe0\x6a\x92\x37\xc3"
      "\x1f\x74\x1b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  // The length is given because the image holds zero bytes, where a plain C string would end; the
  // 1 taken off is the literal's closing zero.
  return {png, sizeof png - 1};
}

std::string FakeAccounts::settings_json() const {
  const std::string base = server_.base_url();
  const std::string host = host_port(server_);
  // Service addresses carry the scheme, while the skin and checkout entries are a bare host and
  // port.
  return common::write_sorted_compact(Json{{"hub", base},
                                           {"microsoft_login", base},
                                           {"xbox_user_auth", base},
                                           {"xsts", base},
                                           {"minecraft_services", base},
                                           {"mojang_session", base},
                                           {"skin_textures", host},
                                           {"stripe_checkout", host},
                                           {"ca_file", TestCa::shared().ca_file().string()}});
}

#ifdef ORVANE_TEST_HOOKS
// Starts from the built-in settings, not those in force, so overrides applied earlier are dropped.
void FakeAccounts::use_in_settings() const {
  auto settings = common::apply_settings_overrides(common::built_in_settings(), settings_json());
  common::set_settings_for_testing(std::move(*settings));
}
#endif

}  // namespace orvane::testing
