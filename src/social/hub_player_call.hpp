#pragma once
// A request to one of the hub's player endpoints with the hub bearer token. A 401 means
// the hub refused the token: the hub session is forgotten, so that the next call opens a
// fresh one. No other status touches it.

#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "core/session_state.hpp"

namespace orvane::social {

inline constexpr const char* hub_session_expired_text = "session expirée, réessayez";

// GET `url` with the bearer token. A 401 forgets the hub session and fails with
// "session expirée, réessayez"; any other status 400..599 fails with the network kind;
// every other answer is returned.
[[nodiscard]] common::Result<common::HttpResponse> get_as_player(common::HttpClient& client, std::string url,
                                                                 std::string_view hub_token, core::SocialState& social);

}  // namespace orvane::social
