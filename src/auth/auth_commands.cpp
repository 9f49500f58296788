/*
 * Exposes the sign-in flow as named commands. The login handlers wrap one shared `SignIn` in a
 * fresh `LoginServices`, call the matching function on the application's session and turn its
 * result into JSON or a command error. The shared switch lets one call end another that is still
 * waiting.
 */
#include "auth/auth_commands.hpp"

#include <memory>

#include "auth/login.hpp"
#include "auth/player_skin.hpp"
#include "core/app.hpp"

namespace orvane::auth {
namespace {

using common::Result;
using core::CommandContext;

// What the registered bodies share for the life of the process.
struct SignIn {
  explicit SignIn(AccountServices given) : services(std::move(given)) {}

  // `cancel` is passed by reference, so setting the switch reaches a login already running with an
  // earlier bundle.
  LoginServices login() {
    return LoginServices{.sleeper = services.sleeper,
                         .clock = services.steady_clock,
                         .tokens = RefreshTokenStore(services.credentials, services.platform),
                         .cancel = cancel};
  }

  AccountServices services;
  LoginCancel cancel;
};

}  // namespace

std::function<void()> register_auth_commands(core::CommandRegistry& registry, AccountServices services) {
  auto sign_in = std::make_shared<SignIn>(std::move(services));
  registry.add("login_begin", [sign_in](const CommandContext& call) -> Result<std::string> {
    auto login = sign_in->login();
    auto code = login_begin(login, call.app.session);
    if (!code) return common::fail(std::move(code).error());
    return core::json_result(to_json(*code));
  });
  // Holds its caller while it polls: an interval of 5 is waited in 10 slices, with the switch
  // checked before each.
  registry.add("login_finish", [sign_in](const CommandContext& call) -> Result<std::string> {
    auto code = call.args.record("code", read_device_code);
    if (!code) return common::fail_message(std::move(code).error());
    auto login = sign_in->login();
    auto profile = login_finish(login, call.app.session, *code);
    if (!profile) return common::fail(std::move(profile).error());
    return core::json_result(to_json(*profile));
  });
  registry.add("login_restore", [sign_in](const CommandContext& call) -> Result<std::string> {
    auto login = sign_in->login();
    auto profile = login_restore(login, call.app.session);
    if (!profile) return common::fail(std::move(profile).error());
    // Null means no session without an error: nothing stored, a 429 or 5xx answer, which keeps the
    // stored token, or another answer lacking an access token, which removes it.
    return *profile ? core::json_result(to_json(**profile)) : core::json_null();
  });
  registry.add("logout", [sign_in](const CommandContext& call) -> Result<std::string> {
    auto login = sign_in->login();
    logout(login, call.app.session, call.app.social);
    return core::json_null();
  });
  // The switch stays set until the next `login_begin` rearms it, so a `login_finish` started in
  // between ends before its first poll.
  registry.add("login_cancel", [sign_in](const CommandContext&) -> Result<std::string> {
    sign_in->cancel.cancel();
    return core::json_null();
  });
  registry.add("player_skin", [](const CommandContext& call) -> Result<std::string> {
    auto skin = player_skin(call.app.session);
    if (!skin) return common::fail(std::move(skin).error());
    return *skin ? core::json_result(**skin) : core::json_null();
  });
  // The closure shares ownership of the `SignIn`, so it stays callable whatever happens to the
  // registry.
  return [sign_in] { sign_in->cancel.cancel(); };
}

}  // namespace orvane::auth
