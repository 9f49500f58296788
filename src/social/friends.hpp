#pragma once
// The signed-in player's friends on the server, from the hub. The social features are
// opt-in: while they are off, or nobody is signed in, the list is empty and nothing is
// sent (no Mojang join, no hub session).

#include <optional>
#include <string>
#include <vector>

#include "common/command_error.hpp"
#include "common/json_read.hpp"
#include "core/session_state.hpp"
#include "social/hub_session.hpp"

namespace orvane::social {

struct Friend {
  std::string uuid;
  std::string name;
  bool online = false;
  std::optional<std::string> server;
};

// The `friends` list of the hub's answer; throws `common::JsonReadError` when the answer
// or any friend in it does not read.
[[nodiscard]] std::vector<Friend> read_friends_resp(const common::Json& value);
// An array of objects with the four members, `server` null when none.
[[nodiscard]] common::OrderedJson to_json(const std::vector<Friend>& friends);

// The body of `friends`; `social_on` is the desktop setting read for this call.
[[nodiscard]] common::Result<std::vector<Friend>> fetch_friends(bool social_on, core::SessionState& state,
                                                                core::SocialState& social, const HubServices& services);

}  // namespace orvane::social
