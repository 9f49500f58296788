/*
 * Supplies the hub token for player calls, from the stored session or by opening a new one.
 * Opening takes a fixed order: join the Mojang session under an id made from a nonce, then send
 * the hub that same nonce and the player's name. The hub can confirm the player only once the join
 * has succeeded.
 */
#include "social/hub_session.hpp"

#include <limits>

#include "common/digest.hpp"
#include "common/http_json.hpp"
#include "common/ids.hpp"
#include "common/json_write.hpp"
#include "common/url.hpp"

namespace orvane::social {
namespace {

core::HubSession read_session_resp(const common::Json& value) {
  const common::ObjectReader reader(value, "SessionResp");
  return core::HubSession{.token = reader.required("token", common::read_string),
                          .exp = reader.required("exp", common::read_u64)};
}

}  // namespace

bool reusable(std::uint64_t exp, std::uint64_t now) {
  // The first test keeps now + 120 from wrapping round to a small number. With exp = 1000, a
  // session is reused at 879 (999 < 1000) but no longer at 880.
  return now <= std::numeric_limits<std::uint64_t>::max() - reuse_margin_secs && exp > now + reuse_margin_secs;
}

std::optional<HubPlayer> hub_player(const core::SessionState& state, const core::SocialState& social) {
  // Counted before the copy: a sign-out empties the session first and the hub session next.
  const std::uint64_t clears = social.clears();
  auto session = state.get();
  if (!session) return std::nullopt;
  // If the count read is 4 and a sign-out raises it to 5 before the hub answers, the new session
  // is not stored.
  return HubPlayer{.session = std::move(*session), .hub_clears_seen = clears};
}

common::Result<std::string> ensure_hub_session(common::HttpClient& client, std::string_view hub_base,
                                               const HubPlayer& player, core::SocialState& social,
                                               const HubServices& services) {
  const core::MinecraftSession& session = player.session;
  if (const auto held = social.get(); held && reusable(held->exp, common::unix_now_secs(services.clock)))
    return held->token;

  const std::string nonce = common::new_nonce(services.clock);
  // Only the hash goes to Mojang and the nonce itself goes to the hub, which can thus derive the
  // same id.
  const std::string server_id = common::sha1_hex(nonce, "social");
  if (auto joined = auth::join_mojang_session(client, session.access_token, session.uuid, server_id, services.join);
      !joined)
    return common::fail(std::move(joined).error());

  // The Minecraft access token is used for the join alone and is not part of what the hub
  // receives.
  const std::string body = common::write_compact(common::OrderedJson{{"nonce", nonce}, {"username", session.name}});
  auto response = common::error_for_status(client.post_json(common::join_url(hub_base, "/v1/me/session"), body));
  if (!response) return common::fail(std::move(response).error());
  auto granted = common::read_body(*response, read_session_resp);
  if (!granted) return common::fail(std::move(granted).error());
  // Copied first, because the next statement moves the session away; the caller gets its token
  // whether or not it was stored.
  std::string token = granted->token;
  (void)social.store_unless_cleared_since(std::move(*granted), player.hub_clears_seen);
  return token;
}

}  // namespace orvane::social
