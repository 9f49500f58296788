#pragma once
// The Mojang session join: tells the session server that the signed-in player joins the
// server identified by a server id, so that a party knowing the same id can have Mojang
// confirm the player. Transient failures (a status 500..599 or 429, a transport failure)
// are retried after 1000 ms and then 2500 ms: three attempts at most, each within its own
// time limit.

#include <chrono>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "common/sleeper.hpp"

namespace orvane::auth {

struct JoinTiming {
  common::Sleeper& sleeper;
  // The limit of one attempt, on top of the client's own.
  std::chrono::milliseconds attempt_limit{8000};
};

// The join body: `accessToken`, `selectedProfile` (the profile id without "-"), `serverId`.
[[nodiscard]] std::string join_body(std::string_view access_token, std::string_view profile_id,
                                    std::string_view server_id);

// Joins on the session server of the settings in force. Fails with
// "serveurs de Mojang indisponibles ({status}), réessayez dans un instant" after the third
// transient status, the network kind after the third transport failure, and at once with
// "session Minecraft refusée par Mojang ({status}), reconnectez-vous" for any other refusal.
[[nodiscard]] common::Status join_mojang_session(common::HttpClient& client, std::string_view access_token,
                                                 std::string_view profile_id, std::string_view server_id,
                                                 const JoinTiming& timing);

}  // namespace orvane::auth
