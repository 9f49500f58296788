#pragma once
// The hub session: the hub trusts a player once Mojang has confirmed the player's identity.
// The launcher joins a Mojang session whose server id is derived from a fresh nonce, sends
// the player name and the nonce to the hub, and keeps the bearer token it answers in
// `SocialState` until less than two minutes of validity remain.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/mojang_join.hpp"
#include "common/clock.hpp"
#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "core/session_state.hpp"

namespace orvane::social {

// A stored hub session is reused while its `exp` is greater than now plus this margin.
inline constexpr std::uint64_t reuse_margin_secs = 120;

struct HubServices {
  const common::WallClock& clock;
  auth::JoinTiming join;
};

// Whether a session ending at `exp` may still be used at `now` (Unix seconds).
[[nodiscard]] bool reusable(std::uint64_t exp, std::uint64_t now);

// The signed-in player a hub call acts for, and the count of hub-session clears read before
// the session was copied: a sign-out that falls between the copy and the call then keeps
// the call from storing a hub session opened for the player who left.
struct HubPlayer {
  core::MinecraftSession session;
  std::uint64_t hub_clears_seen = 0;
};

// None when nobody is signed in.
[[nodiscard]] std::optional<HubPlayer> hub_player(const core::SessionState& state, const core::SocialState& social);

// The hub bearer token: the stored one while reusable, else a new hub session. The lock of
// `social` is held only for the reuse test and the store, never across a request; a new
// session is not stored when `social` was cleared since `player` was read (it is still
// returned).
[[nodiscard]] common::Result<std::string> ensure_hub_session(common::HttpClient& client, std::string_view hub_base,
                                                             const HubPlayer& player, core::SocialState& social,
                                                             const HubServices& services);

}  // namespace orvane::social
