/*
 * Wires the sign-in, social and shop commands to the fake application, so that a test calls one by
 * name and reads its answer. The constructor points the settings at the fake server first, then
 * registers the commands. Each later call is dispatched, the queued tasks are drained, and the
 * outcome is handed back.
 */
#include "fakes/accounts_world.hpp"

#include <stdexcept>

#include "auth/auth_commands.hpp"
#include "common/clock.hpp"
#include "shop/shop_commands.hpp"
#include "social/social_commands.hpp"

namespace orvane::testing {

AccountsWorld::AccountsWorld() {
  accounts.use_in_settings();
  stop_sign_in = auth::register_auth_commands(fake.app.commands, services());
  social::register_social_commands(fake.app.commands, services());
  shop::register_shop_commands(fake.app.commands, services());
}

auth::AccountServices AccountsWorld::services() {
  return auth::AccountServices{.sleeper = time,
                               .steady_clock = time,
                               .wall_clock = common::system_wall_clock(),
                               .credentials = credentials,
                               .platform = platform::linux_platform(),
                               .join_attempt_limit = std::chrono::milliseconds(8000),
                               .desktop_settings = desktop_settings};
}

core::CallOutcome AccountsWorld::run(const std::string& name, const std::string& arguments_json) {
  auto answer = fake.call(name, arguments_json);
  fake.tasks.run_all();
  // Draining the queue leaves timers alone, so a command that still waits for one has no answer
  // yet and ends here.
  if (!answer->answered) throw std::logic_error(name + " was not answered");
  return answer->outcome;
}

void AccountsWorld::sign_in() {
  fake.app.session.store(core::MinecraftSession{
      .name = accounts.player().name, .uuid = accounts.player().uuid, .access_token = FakeAccounts::minecraft_access});
}

}  // namespace orvane::testing
