/*
 * Obtains a launch token from the hub for a player session and an integrity report. A fresh nonce
 * and the report are hashed into a server id, the session joins Mojang under that id, and the
 * nonce and report are then posted to the hub. The outcome is a token, a warning that lets the
 * game start without one, or a refusal. Which of the last two applies depends on the error's kind
 * and on how its text begins.
 */
#include "launch/attestation.hpp"

#include "common/digest.hpp"
#include "common/http_client.hpp"
#include "common/http_json.hpp"
#include "common/http_status.hpp"
#include "common/ids.hpp"
#include "common/json_write.hpp"
#include "common/url.hpp"

namespace orvane::launch {
namespace {

using common::CommandError;
using common::Json;

// Besides being shown to the player, this text is what is_soft_attestation_error looks for at the
// start of a message. An outage message built without it would count as a refusal.
constexpr std::string_view unavailable_head = "Hub Orvane indisponible";

std::string status_text(long status) {
  return std::to_string(status) + " " + std::string(common::reason_phrase(status));
}

CommandError hub_unavailable(long status) {
  return CommandError::message(std::string(unavailable_head) + " (" + status_text(status) + ")");
}

// The token of a 2xx body, or the json error.
common::Result<std::string> read_token(const std::string& body) {
  const auto document = common::parse_strict(body);
  if (!document) return common::fail(CommandError::json(std::string(common::without_quoted_input(document.error()))));
  // The order matters: the key is looked up on an object and read once known to exist. The
  // resulting error is of the json kind, so an unusable 2xx answer counts as soft.
  if (!document->is_object() || !document->contains("token") || !document->at("token").is_string())
    return common::fail(CommandError::json("missing string field `token`"));
  return document->at("token").get<std::string>();
}

// None of these texts begins with unavailable_head, so each one counts as a refusal and not as an
// outage. An unknown code is shown as received.
std::string refusal_for(const std::string& code, const Json& refusal) {
  if (code == "banned") {
    // An absent or null reason leaves the text ending after the colon.
    const auto reason = refusal.contains("reason") && refusal.at("reason").is_string()
                            ? refusal.at("reason").get<std::string>()
                            : std::string();
    return "Ce compte est banni d'Orvane Valtrek : " + reason;
  }
  if (code == "not_open")
    return "Orvane Valtrek n'est pas encore ouvert : seuls les testeurs peuvent jouer pour l'instant.";
  if (code == "not_joined") return "Identité Minecraft non confirmée par Mojang, réessayez.";
  if (code == "pack_outdated") return "Le pack n'est plus à jour : mettez-le à jour avant de jouer.";
  if (code == "mods_modified") {
    // The detail may have any JSON shape, so it is shown as compact JSON; null is treated like an
    // absent one.
    const bool has_detail = refusal.contains("detail") && !refusal.at("detail").is_null();
    return "Mods non reconnus par le Hub : " + (has_detail ? common::write_sorted_compact(refusal.at("detail")) : "");
  }
  return "Attestation refusée (" + code + ")";
}

// The hub's answer turned into a token or an error.
common::Result<std::string> read_answer(const common::HttpResponse& response) {
  if (response.status >= 200 && response.status <= 299) return read_token(response.body);
  // A 403 whose body has a string "error" becomes a refusal, while a 403 with an HTML page is
  // reported as an unavailable hub, as 404 and 5xx are whatever their body.
  if (response.status == 404 || (response.status >= 500 && response.status <= 599))
    return common::fail(hub_unavailable(response.status));
  auto text = attest_refusal_text(response.body);
  if (!text) return common::fail(hub_unavailable(response.status));
  return common::fail_message(std::move(*text));
}

common::Result<std::string> attest(common::HttpClient& client, const core::MinecraftSession& session,
                                   std::string_view report_json, const auth::JoinTiming& join_timing) {
  const std::string url = common::join_url(common::hub_base_url(), "/v1/attest");
  const std::string nonce = common::new_nonce();
  // The id covers the nonce and the exact report text. The same two strings go into the request
  // body, so the hash can be computed again from it; the join comes first, so the id is already
  // registered when the hub is asked.
  const std::string server_id = common::sha1_hex(nonce, report_json);
  if (auto joined = auth::join_mojang_session(client, session.access_token, session.uuid, server_id, join_timing);
      !joined)
    return common::fail(std::move(joined).error());
  auto response = client.post_json(url, attest_request_body(nonce, report_json, session.name));
  if (!response) return common::fail(std::move(response).error());
  return read_answer(*response);
}

}  // namespace

std::string attest_request_body(std::string_view nonce, std::string_view report_json, std::string_view username) {
  common::OrderedJson body = common::OrderedJson::object();
  body["nonce"] = nonce;
  // The report goes in as a JSON string and not as a nested object, so its bytes, which were
  // hashed, survive parsing unchanged.
  body["report"] = report_json;
  body["username"] = username;
  return common::write_compact(body);
}

// An empty result means the body is not a refusal in the expected form, which read_answer turns
// into an unavailable hub.
std::optional<std::string> attest_refusal_text(std::string_view body) {
  const auto document = common::parse_strict(body);
  if (!document || !document->is_object() || !document->contains("error") || !document->at("error").is_string())
    return std::nullopt;
  if (document->contains("reason") && !document->at("reason").is_string() && !document->at("reason").is_null())
    return std::nullopt;
  return refusal_for(document->at("error").get<std::string>(), *document);
}

bool is_soft_attestation_error(const CommandError& error) {
  // Errors of any other kind, such as json ones, are soft; a message is soft if it reports an
  // outage.
  if (error.kind() != CommandError::Kind::message) return true;
  return error.text().starts_with(unavailable_head);
}

std::string launch_warning(const CommandError& error) {
  return "Jeu lancé sans attestation (" + error.display() + ") : certains serveurs Orvane refuseront la connexion.";
}

common::Expected<Attestation, AttestationRefusal> request_attestation(const core::MinecraftSession& session,
                                                                      std::string_view report_json,
                                                                      const auth::JoinTiming& join_timing) {
  auto client = common::http_client();
  // A client that cannot be created is returned as a refusal directly, without the soft test that
  // errors from attest go through.
  if (!client) return common::Unexpected(AttestationRefusal{std::move(client).error(), false});
  auto token = attest(*client, session, report_json, join_timing);
  if (token) return Attestation{std::move(*token), std::nullopt};
  if (is_soft_attestation_error(token.error())) return Attestation{std::nullopt, launch_warning(token.error())};
  return common::Unexpected(AttestationRefusal{std::move(token).error(), true});
}

}  // namespace orvane::launch
