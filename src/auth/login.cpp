#include "auth/login.hpp"

#include <limits>

#include "auth/minecraft_chain.hpp"
#include "common/settings.hpp"

namespace orvane::auth {
namespace {

using std::chrono::steady_clock;

// `interval` and `expires_in` come from outside: every sum and product saturates.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t saturating_double(std::uint64_t a) { return saturating_add(a, a); }

// `now` plus `seconds`, or the latest representable time when that would not fit.
steady_clock::time_point deadline_after(steady_clock::time_point now, std::uint64_t seconds) {
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(steady_clock::time_point::max() - now).count();
  if (seconds >= static_cast<std::uint64_t>(room)) return steady_clock::time_point::max();
  return now + std::chrono::seconds(static_cast<std::chrono::seconds::rep>(seconds));
}

common::Unexpected<common::CommandError> cancelled() { return common::fail_message(login_cancelled_text); }

// Waits one poll interval in slices, watching the cancel switch before each slice and
// after the last.
common::Status wait_interval(LoginServices& services, std::uint64_t interval_secs) {
  const std::uint64_t slices = saturating_double(interval_secs);
  for (std::uint64_t slice = 0; slice < slices; ++slice) {
    if (services.cancel.cancelled()) return cancelled();
    services.sleeper.sleep_for(poll_slice, services.cancel.stop_token());
  }
  if (services.cancel.cancelled()) return cancelled();
  return {};
}

// Polls the token endpoint until the player agreed; the answer holding an access token.
common::Result<TokenResp> poll_for_token(LoginServices& services, common::HttpClient& client,
                                         const common::Settings& settings, const DeviceCode& code) {
  const auto deadline = deadline_after(services.clock.now(), code.expires_in);
  std::uint64_t interval = code.interval == 0 ? 1 : code.interval;
  for (;;) {
    if (services.clock.now() > deadline) return common::fail_message("code expiré, recommencez la connexion");
    if (auto waited = wait_interval(services, interval); !waited) return common::fail(std::move(waited).error());
    auto answer = request_token(client, settings, "urn:ietf:params:oauth:grant-type:device_code",
                                {{"device_code", code.device_code}});
    if (!answer) return common::fail(std::move(answer).error());
    TokenResp& token = answer->token;
    if (token.access_token) return std::move(token);
    const std::string error = token.error.value_or("");
    if (error == "authorization_pending") continue;
    if (error == "slow_down") {
      interval = saturating_add(interval, 5);
      continue;
    }
    if (error == "authorization_declined") return common::fail_message("connexion refusée");
    return common::fail_message("Microsoft : " + token.error_description.value_or("erreur inconnue"));
  }
}

// What ends a sign-in before it stores anything: a sign-out or a later `login_begin` (the
// count of `state` moved on since `clears_seen`) and, for `login_finish` only, the cancel.
struct SignInRun {
  core::SessionState& state;
  std::uint64_t clears_seen;
  const LoginCancel* cancel = nullptr;

  [[nodiscard]] bool ended() const {
    return state.clears() != clears_seen || (cancel != nullptr && cancel->cancelled());
  }
};

// The token chain, then what the run keeps: nothing once it has ended (a cancelled or
// overtaken run leaves no credential behind), else the rotated refresh token and, when the
// chain succeeded, the new session. The check and the writes happen under the account lock,
// so a sign-out or a new sign-in falls either before them (nothing is kept) or after them.
// A chain failure keeps the rotated token, so that the next start retries silently.
common::Result<PlayerProfile> complete_sign_in(LoginServices& services, common::HttpClient& client,
                                               const common::Settings& settings, const SignInRun& run,
                                               const TokenResp& token) {
  if (run.ended()) return cancelled();
  auto session = minecraft_sign_in(client, settings, *token.access_token);
  const auto account = run.state.lock_account();
  if (run.ended()) return cancelled();
  if (token.refresh_token) services.tokens.store(*token.refresh_token);
  if (!session) return common::fail(std::move(session).error());
  PlayerProfile profile{.name = session->name, .uuid = session->uuid};
  run.state.store(std::move(*session));
  return profile;
}

}  // namespace

common::OrderedJson to_json(const PlayerProfile& profile) {
  return common::OrderedJson{{"name", profile.name}, {"uuid", profile.uuid}};
}

void LoginCancel::arm() {
  const std::lock_guard lock(mutex_);
  cancelled_ = false;
  source_ = std::stop_source();
}

void LoginCancel::cancel() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  source_.request_stop();
}

std::stop_token LoginCancel::stop_token() const {
  const std::lock_guard lock(mutex_);
  return source_.get_token();
}

common::Result<DeviceCode> login_begin(LoginServices& services, core::SessionState& state) {
  services.cancel.arm();
  {
    const auto account = state.lock_account();
    state.take_over();
  }
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  return request_device_code(*client, *common::current_settings());
}

common::Result<PlayerProfile> login_finish(LoginServices& services, core::SessionState& state, const DeviceCode& code) {
  const SignInRun run{.state = state, .clears_seen = state.clears(), .cancel = &services.cancel};
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  const auto settings = common::current_settings();
  auto token = poll_for_token(services, *client, *settings, code);
  if (!token) return common::fail(std::move(token).error());
  return complete_sign_in(services, *client, *settings, run, *token);
}

common::Result<std::optional<PlayerProfile>> login_restore(LoginServices& services, core::SessionState& state) {
  const SignInRun run{.state = state, .clears_seen = state.clears()};
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  const auto stored = services.tokens.load();
  if (!stored) return std::optional<PlayerProfile>();
  const auto settings = common::current_settings();
  auto answer =
      request_token(*client, *settings, "refresh_token", {{"refresh_token", *stored}, {"scope", oauth_scope}});
  if (!answer) return common::fail(std::move(answer).error());
  if (!answer->token.access_token) {
    const bool outage = answer->status == 429 || (answer->status >= 500 && answer->status <= 599);
    if (outage) return std::optional<PlayerProfile>();
    const auto account = state.lock_account();
    if (run.ended()) return cancelled();
    services.tokens.remove();
    return std::optional<PlayerProfile>();
  }
  auto profile = complete_sign_in(services, *client, *settings, run, answer->token);
  if (!profile) return common::fail(std::move(profile).error());
  return std::optional<PlayerProfile>(std::move(*profile));
}

void logout(LoginServices& services, core::SessionState& state, core::SocialState& social) {
  {
    const auto account = state.lock_account();
    services.tokens.remove();
    state.clear();
  }
  core::clear_hub_session(social);
}

}  // namespace orvane::auth
