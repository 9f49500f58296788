#pragma once
// Signing in with a Microsoft account by device code, silently again from the stored
// refresh token, and signing out. The bodies of `login_begin`, `login_finish`,
// `login_restore`, `logout` and `login_cancel`.
//
// A sign-in or restore that began before a sign-out or before a later `login_begin` stores
// neither the refresh token nor the session, and fails with "connexion annulée": the
// player's sign-out, or the sign-in the player started since, wins. So does the player's
// cancel over the `login_finish` it ends, even when Microsoft's grant is already on its way
// or the token chain is running: the refresh token Microsoft granted is written only after
// the chain, together with the session, once nothing can end the run any more, so a
// cancelled run leaves no credential for the next start. A chain failure of a run still
// current keeps that token, so that the next start retries silently.

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "auth/microsoft_oauth.hpp"
#include "auth/refresh_token.hpp"
#include "common/clock.hpp"
#include "common/command_error.hpp"
#include "common/json_read.hpp"
#include "common/sleeper.hpp"
#include "core/session_state.hpp"

namespace orvane::auth {

inline constexpr const char* login_cancelled_text = "connexion annulée";
inline constexpr std::chrono::milliseconds poll_slice{500};

// The signed-in player as the page sees it.
struct PlayerProfile {
  std::string name;
  std::string uuid;
};

[[nodiscard]] common::OrderedJson to_json(const PlayerProfile& profile);

// The process-wide cancel switch of a running `login_finish`. `login_begin` re-arms it and
// `login_cancel` sets it; a set switch also cuts the current wait short.
class LoginCancel {
 public:
  void arm();
  void cancel();
  [[nodiscard]] bool cancelled() const noexcept { return cancelled_.load(); }
  [[nodiscard]] std::stop_token stop_token() const;

 private:
  std::atomic<bool> cancelled_{false};
  mutable std::mutex mutex_;
  std::stop_source source_;
};

// What the sign-in needs besides the network: where it waits and keeps its token.
struct LoginServices {
  common::Sleeper& sleeper;
  const common::SteadyClock& clock;
  RefreshTokenStore tokens;
  LoginCancel& cancel;
};

// Each of these builds its own HTTP client with the settings in force.
// `login_begin` re-arms the cancel switch and ends every sign-in and restore begun before it.
[[nodiscard]] common::Result<DeviceCode> login_begin(LoginServices& services, core::SessionState& state);
[[nodiscard]] common::Result<PlayerProfile> login_finish(LoginServices& services, core::SessionState& state,
                                                         const DeviceCode& code);
// None when no token is stored or Microsoft no longer accepts it. A refused grant deletes
// the stored token; an answer 429 or 5xx (an outage) keeps it for the next start.
[[nodiscard]] common::Result<std::optional<PlayerProfile>> login_restore(LoginServices& services,
                                                                         core::SessionState& state);
void logout(LoginServices& services, core::SessionState& state, core::SocialState& social);

}  // namespace orvane::auth
