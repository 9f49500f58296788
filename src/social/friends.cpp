/*
 * Fetches the player's friends from the hub, reads them strictly into Friend values and writes
 * them back as JSON for the caller. The two conditions for staying silent are tested before the
 * first request, so a disabled feature or a signed-out player ends in an empty list and not in an
 * error.
 */
#include "social/friends.hpp"

#include "common/http_json.hpp"
#include "common/url.hpp"
#include "social/hub_player_call.hpp"

namespace orvane::social {
namespace {

// Only `server` may be missing. A friend lacking one of the other members makes the whole answer
// fail, so a partial list is never returned.
Friend read_friend(const common::Json& value) {
  const common::ObjectReader reader(value, "Friend");
  return Friend{.uuid = reader.required("uuid", common::read_string),
                .name = reader.required("name", common::read_string),
                .online = reader.required("online", common::read_bool),
                .server = reader.optional("server", common::read_string)};
}

}  // namespace

std::vector<Friend> read_friends_resp(const common::Json& value) {
  const common::ObjectReader reader(value, "FriendsResp");
  return reader.required("friends", [](const common::Json& list) { return common::read_list(list, read_friend); });
}

common::OrderedJson to_json(const std::vector<Friend>& friends) {
  auto list = common::OrderedJson::array();
  for (const auto& one : friends) {
    // The "server" key is written even when there is no value: the conditional turns nullptr into
    // a JSON null, so each object has the same four keys in the same order.
    list.push_back(common::OrderedJson{{"uuid", one.uuid},
                                       {"name", one.name},
                                       {"online", one.online},
                                       {"server", one.server ? common::OrderedJson(*one.server) : nullptr}});
  }
  return list;
}

common::Result<std::vector<Friend>> fetch_friends(bool social_on, core::SessionState& state, core::SocialState& social,
                                                  const HubServices& services) {
  if (!social_on) return std::vector<Friend>();
  const auto player = hub_player(state, social);
  // Being signed out is an ordinary state here, unlike in the shop's player calls, which report it
  // as an error.
  if (!player) return std::vector<Friend>();
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  const std::string hub = common::hub_base_url();
  auto token = ensure_hub_session(*client, hub, *player, social, services);
  if (!token) return common::fail(std::move(token).error());
  // A 401 clears the stored hub session and this call still fails; the request is not repeated
  // with a new token.
  auto response = get_as_player(*client, common::join_url(hub, "/v1/me/friends"), *token, social);
  if (!response) return common::fail(std::move(response).error());
  return common::read_body(*response, read_friends_resp);
}

}  // namespace orvane::social
