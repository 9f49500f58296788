/*
 * Sends a GET with the player's token and sorts the answer by status.
 */
#include "social/hub_player_call.hpp"

#include "common/http_json.hpp"

namespace orvane::social {

common::Result<common::HttpResponse> get_as_player(common::HttpClient& client, std::string url,
                                                   std::string_view hub_token, core::SocialState& social) {
  auto response = client.get(std::move(url), common::bearer_header(hub_token));
  if (!response) return response;
  // Tested ahead of error_for_status, which would report a 401 as a plain network failure and
  // leave the refused token stored for the next call.
  if (response->status == 401) {
    core::clear_hub_session(social);
    return common::fail_message(hub_session_expired_text);
  }
  return common::error_for_status(std::move(response));
}

}  // namespace orvane::social
