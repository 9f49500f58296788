/*
 * Runs four HTTP requests in which each answer supplies the next request's input: the Xbox token
 * goes into the XSTS request, the XSTS token and user hash into the Minecraft login, and the
 * Minecraft token into the profile query. `minecraft_sign_in` drives them and returns at the first
 * failure. The body builders derive site name and relying parties from the hosts in the settings,
 * so these follow the configured services. No state is kept between calls.
 */
#include "auth/minecraft_chain.hpp"

#include <array>
#include <cstdint>

#include "common/http_json.hpp"
#include "common/http_status.hpp"
#include "common/json_write.hpp"
#include "common/url.hpp"

namespace orvane::auth {
namespace {

using common::Json;

bool is_success(long status) { return status >= 200 && status <= 299; }

// Gives none alike for a value that is not an object, a missing key and a member of another type.
// A `Token` that is null or a number thus ends in the caller's "jeton absent" message instead of
// an exception from `get`.
std::optional<std::string> string_member(const Json& value, const char* key) {
  if (!value.is_object()) return std::nullopt;
  const auto found = value.find(key);
  if (found == value.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// DisplayClaims.xui[0].uhs
std::optional<std::string> user_hash_of(const Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  const auto claims = answer.find("DisplayClaims");
  if (claims == answer.end() || !claims->is_object()) return std::nullopt;
  const auto xui = claims->find("xui");
  // `front()` on an empty array is undefined, so emptiness is tested before the first entry is
  // read. Later entries are ignored.
  if (xui == claims->end() || !xui->is_array() || xui->empty()) return std::nullopt;
  return string_member(xui->front(), "uhs");
}

// Xbox Live's authentication service: the user-authentication host without its "user."
// label (the service answers on "user.<service host>").
std::string xbox_auth_service_host(const common::Settings& settings) {
  std::string host = host_name_of(settings.xbox_user_auth);
  // Only a leading label is removed: "user.auth.test" gives "auth.test", while "auth.user.test"
  // stays whole. The 5 is the length of "user.".
  if (host.starts_with("user.")) host.erase(0, 5);
  return host;
}

common::Result<std::string> xbox_live_token(common::HttpClient& client, const common::Settings& settings,
                                            std::string_view microsoft_token) {
  auto response = client.post_json(common::join_url(settings.xbox_user_auth, "/user/authenticate"),
                                   xbox_user_auth_body(settings, microsoft_token));
  if (!response) return common::fail(std::move(response).error());
  // Tested before the body is parsed, so an error page that is not JSON still yields the message
  // with the status. Statuses outside 400..599 go on to the parse and succeed only if a `Token`
  // string is found.
  if (response->status >= 400 && response->status <= 599)
    return common::fail_message("Xbox Live : " + common::http_status_error_text(response->status, response->final_url));
  auto body = common::json_body(*response);
  if (!body) return common::fail(std::move(body).error());
  auto token = string_member(*body, "Token");
  if (!token) return common::fail_message("Xbox Live : jeton absent");
  return std::move(*token);
}

struct XstsGrant {
  std::string token;
  std::string user_hash;
};

common::Result<XstsGrant> xsts_grant(common::HttpClient& client, const common::Settings& settings,
                                     std::string_view xbox_token) {
  auto response = client.post_json(common::join_url(settings.xsts, "/xsts/authorize"), xsts_body(settings, xbox_token));
  if (!response) return common::fail(std::move(response).error());
  // Unlike in `xbox_live_token`, the body is parsed before the status is tested, because
  // `xsts_refusal_text` needs the `XErr` inside a refusal. If that body is not JSON, the parse
  // error is what the caller gets.
  auto body = common::json_body(*response);
  if (!body) return common::fail(std::move(body).error());
  if (!is_success(response->status)) return common::fail_message(xsts_refusal_text(*body, settings.xbox_website));
  auto token = string_member(*body, "Token");
  if (!token) return common::fail_message("XSTS : jeton absent");
  // A token without its user hash is of no use: `minecraft_login_body` joins the two into one
  // identity token, so either one missing fails the step.
  auto hash = require_user_hash(user_hash_of(*body));
  if (!hash) return common::fail(std::move(hash).error());
  return XstsGrant{.token = std::move(*token), .user_hash = std::move(*hash)};
}

common::Result<std::string> minecraft_token(common::HttpClient& client, const common::Settings& settings,
                                            const XstsGrant& xsts) {
  auto response = client.post_json(common::join_url(settings.minecraft_services, "/authentication/login_with_xbox"),
                                   minecraft_login_body(xsts.user_hash, xsts.token));
  if (!response) return common::fail(std::move(response).error());
  // Has to come before the general status test below, which would also catch 403 and report it
  // without the explanation about the application ID.
  if (response->status == 403)
    return common::fail_message(
        "Mojang n'a pas encore approuvé cet ID d'application (403). Les étapes Microsoft et Xbox ont fonctionné.");
  if (!is_success(response->status))
    return common::fail_message("Minecraft : réponse " + std::to_string(response->status) + " " +
                                std::string(common::reason_phrase(response->status)));
  auto body = common::json_body(*response);
  if (!body) return common::fail(std::move(body).error());
  auto token = string_member(*body, "access_token");
  if (!token) return common::fail_message("Minecraft : jeton absent");
  return std::move(*token);
}

// Takes the token by value because the token ends up in the session. It is read for the bearer
// header first and moved only in the final return; moving it earlier would send an empty header
// value.
common::Result<core::MinecraftSession> minecraft_profile(common::HttpClient& client, const common::Settings& settings,
                                                         std::string minecraft_token) {
  auto response = client.get(common::join_url(settings.minecraft_services, "/minecraft/profile"),
                             common::bearer_header(minecraft_token));
  if (!response) return common::fail(std::move(response).error());
  // Must precede the range test below, since 404 lies within 400..599 and would otherwise be
  // reported as a network error instead of an account without the game.
  if (response->status == 404) return common::fail_message("ce compte ne possède pas Minecraft : Java Edition");
  if (response->status >= 400 && response->status <= 599)
    return common::fail(
        common::CommandError::network(common::http_status_error_text(response->status, response->final_url)));
  auto body = common::json_body(*response);
  if (!body) return common::fail(std::move(body).error());
  // A missing name or id becomes an empty string and does not fail the sign-in. An empty `uuid`
  // shows up later, for instance in `player_skin`, which answers "UUID invalide".
  return core::MinecraftSession{.name = string_member(*body, "name").value_or(""),
                                .uuid = string_member(*body, "id").value_or(""),
                                .access_token = std::move(minecraft_token)};
}

}  // namespace

std::string host_name_of(std::string_view base) {
  if (const auto scheme = base.find("://"); scheme != std::string_view::npos) base.remove_prefix(scheme + 3);
  base = base.substr(0, base.find_first_of("/?#"));
  if (const auto at = base.rfind('@'); at != std::string_view::npos) base.remove_prefix(at + 1);
  // A bracketed IPv6 address contains colons itself, so it is cut after "]" and not at the first
  // ":". "[::1]:8080" gives "[::1]", brackets included.
  if (base.starts_with('[')) return std::string(base.substr(0, base.find(']') + 1));
  return std::string(base.substr(0, base.find(':')));
}

std::string xbox_user_auth_body(const common::Settings& settings, std::string_view microsoft_token) {
  Json body;
  body["Properties"] = Json{{"AuthMethod", "RPS"},
                            {"RpsTicket", "d=" + std::string(microsoft_token)},
                            {"SiteName", host_name_of(settings.xbox_user_auth)}};
  body["RelyingParty"] = "http://" + xbox_auth_service_host(settings);
  body["TokenType"] = "JWT";
  return common::write_sorted_compact(body);
}

std::string xsts_body(const common::Settings& settings, std::string_view xbox_token) {
  Json body;
  body["Properties"] = Json{{"SandboxId", "RETAIL"}, {"UserTokens", Json::array({std::string(xbox_token)})}};
  body["RelyingParty"] = "rp://" + host_name_of(settings.minecraft_services) + "/";
  body["TokenType"] = "JWT";
  return common::write_sorted_compact(body);
}

std::string minecraft_login_body(std::string_view user_hash, std::string_view xsts_token) {
  Json body;
  // The hash comes first, then ";" and the token: hash "12" and token "ab" give "XBL3.0 x=12;ab".
  body["identityToken"] = "XBL3.0 x=" + std::string(user_hash) + ";" + std::string(xsts_token);
  return common::write_sorted_compact(body);
}

std::string xsts_refusal_text(const Json& answer, std::string_view xbox_website) {
  constexpr std::uint64_t first_code = 2148916233;
  const std::string age_check = "ce compte demande une vérification d'âge sur " + std::string(xbox_website);
  // A message's position is its code minus `first_code`, so the order matters and inserting a row
  // shifts all later ones. Two adjacent codes share `age_check`, and row 1 repeats the fallback
  // text to hold its place.
  const std::array<std::string, 6> messages{
      "ce compte Microsoft n'a pas de profil Xbox : connectez-vous une fois sur " + std::string(xbox_website) +
          " pour le créer",
      "XSTS a refusé la connexion",
      "Xbox Live n'est pas disponible dans votre pays",
      age_check,
      age_check,
      "ce compte est un compte enfant : il doit être ajouté à une famille Microsoft"};
  if (answer.is_object()) {
    const auto code = answer.find("XErr");
    // A string, a negative number or a fraction fails this test and gets the fallback text.
    if (code != answer.end() && code->is_number_unsigned()) {
      // Unsigned subtraction lets one comparison cover both ends. Code 2148916235 gives row 2, the
      // country message; 2148916232 wraps round to the largest 64-bit value and fails the size
      // test just as a code beyond the table does.
      const std::uint64_t row = code->get<std::uint64_t>() - first_code;
      if (row < messages.size()) return messages[row];
    }
  }
  return "XSTS a refusé la connexion";
}

// Only an absent hash fails; an empty string counts as present and passes.
common::Result<std::string> require_user_hash(const std::optional<std::string>& user_hash) {
  if (!user_hash) return common::fail_message("XSTS : identifiant absent");
  return *user_hash;
}

common::Result<core::MinecraftSession> minecraft_sign_in(common::HttpClient& client, const common::Settings& settings,
                                                         std::string_view microsoft_token) {
  auto xbox = xbox_live_token(client, settings, microsoft_token);
  if (!xbox) return common::fail(std::move(xbox).error());
  auto xsts = xsts_grant(client, settings, *xbox);
  if (!xsts) return common::fail(std::move(xsts).error());
  auto token = minecraft_token(client, settings, *xsts);
  if (!token) return common::fail(std::move(token).error());
  return minecraft_profile(client, settings, std::move(*token));
}

}  // namespace orvane::auth
