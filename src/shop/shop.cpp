/*
 * Relays the hub's catalogue and grades as JSON and starts purchases. Calls made for a player
 * follow one order: take the player with hub_player, get a token from ensure_hub_session, then
 * send the request with it. A purchase also checks the item before the hub is asked and the
 * payment address before the browser opens it. Each step returns its failure at once, so nothing
 * after a failed step runs.
 */
#include "shop/shop.hpp"

#include <array>
#include <utility>

#include "common/http_json.hpp"
#include "common/http_status.hpp"
#include "common/json_write.hpp"
#include "common/settings.hpp"
#include "common/text.hpp"
#include "common/url.hpp"
#include "social/hub_player_call.hpp"

namespace orvane::shop {
namespace {

std::string read_checkout_url(const common::Json& value) {
  return common::ObjectReader(value, "CheckoutResp").required("url", common::read_string);
}

// Takes only the code; checkout_refusal_text turns it into words for the player.
std::string read_error_code(const common::Json& value) {
  return common::ObjectReader(value, "ErrorResp").required("error", common::read_string);
}

}  // namespace

bool valid_item(std::string_view item) {
  if (item.empty() || item.size() > 40) return false;
  for (const char c : item) {
    // The ranges are written out so that the locale plays no part: capitals and the bytes of
    // accented letters fail.
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

bool checkout_page_allowed(std::string_view url, std::string_view checkout_host) {
  // The slash after the host is part of the prefix, so the host must end exactly there: with
  // "pay.test" as the host, an address going on with "pay.test.other/" or "pay.test:8443/" is
  // refused.
  return url.starts_with("https://" + std::string(checkout_host) + "/") && !common::has_space_or_control(url);
}

std::string checkout_refusal_text(long status, std::string_view body) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> messages{{
      {"banned", "Ce compte ne peut pas acheter (banni)."},
      {"shop_closed", "La boutique est fermée pour le moment."},
      {"unknown_item", "Article inconnu."},
      {"unauthorized", "Session expirée, réessayez."},
      {"too_many_requests", "Trop de demandes de paiement : réessayez dans quelques minutes."},
  }};
  // A body that does not read as an error answer is no failure of its own: it falls through to the
  // general text below, as does a code missing from the table. Codes are compared exactly,
  // capitals included.
  if (const auto code = common::read_document(body, read_error_code)) {
    for (const auto& [known, text] : messages)
      if (*code == known) return std::string(text);
  }
  return "Boutique indisponible (" + std::to_string(status) + " " + std::string(common::reason_phrase(status)) + ")";
}

// Needs no player and no token, so the catalogue can be shown before anyone signs in.
common::Result<common::Json> shop_catalog() {
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  auto response = common::error_for_status(client->get(common::join_url(common::hub_base_url(), "/v1/shop/catalog")));
  if (!response) return common::fail(std::move(response).error());
  return common::lenient_json_body(*response);
}

common::Result<common::Json> shop_grades(core::SessionState& state, core::SocialState& social,
                                         const social::HubServices& services) {
  // Read before the token is asked for, because the player carries the count of clears that
  // decides whether a new hub session may be stored.
  const auto player = social::hub_player(state, social);
  if (!player) return common::fail_message("connectez-vous pour voir vos grades");
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  const std::string hub = common::hub_base_url();
  auto token = social::ensure_hub_session(*client, hub, *player, social, services);
  if (!token) return common::fail(std::move(token).error());
  // A 401 is dealt with inside get_as_player, which forgets the hub session; the next call then
  // opens a new one.
  auto response = social::get_as_player(*client, common::join_url(hub, "/v1/me/grades"), *token, social);
  if (!response) return common::fail(std::move(response).error());
  return common::lenient_json_body(*response);
}

common::Status shop_buy(const UrlOpener& open, std::string_view item, core::SessionState& state,
                        core::SocialState& social, const social::HubServices& services) {
  const auto player = social::hub_player(state, social);
  if (!player) return common::fail_message("connectez-vous pour acheter");
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  // Tested before the hub session is asked for, so a malformed item costs neither a Mojang join
  // nor a checkout request.
  if (!valid_item(item)) return common::fail_message("article inconnu");
  const std::string hub = common::hub_base_url();
  auto token = social::ensure_hub_session(*client, hub, *player, social, services);
  if (!token) return common::fail(std::move(token).error());

  const std::string body = common::write_compact(common::OrderedJson{{"item", std::string(item)}});
  // The status is examined here instead of through error_for_status, because the body of a refusal
  // holds the code that explains it to the player.
  auto response = client->post_json(common::join_url(hub, "/v1/me/checkout"), body, common::bearer_header(*token));
  if (!response) return common::fail(std::move(response).error());
  const long status = response->status;
  if (status < 200 || status > 299) {
    // Only a 401 speaks against the token. Other refusals, such as "banned" or "shop_closed",
    // leave the stored session for the next call.
    if (status == 401) core::clear_hub_session(social);
    return common::fail_message(checkout_refusal_text(status, response->body));
  }
  auto url = common::read_body(*response, read_checkout_url);
  if (!url) return common::fail(std::move(url).error());
  // The address comes from the hub's answer, so it is held against the configured checkout host
  // before the browser sees it. On a mismatch nothing is opened.
  if (!checkout_page_allowed(*url, common::current_settings()->stripe_checkout))
    return common::fail_message("page de paiement inattendue, achat annulé");
  if (auto opened = open(*url); !opened) return common::fail_message(std::move(opened).error());
  // Success means that the payment page was handed to the browser, not that anything was paid.
  return {};
}

}  // namespace orvane::shop
