#pragma once
// The launcher's account commands registered against the fake account world: fake time,
// credentials in memory, and an application whose tasks run when the test says so.

#include <functional>
#include <string>

#include "auth/account_services.hpp"
#include "core/desktop_settings.hpp"
#include "fakes/fake_accounts.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fake_time.hpp"
#include "fakes/memory_credentials.hpp"

namespace orvane::testing {

// Desktop settings whose `social` choice a test switches.
class SocialSwitch final : public core::DesktopSettingsSource {
 public:
  [[nodiscard]] core::DesktopSettings load() const override {
    core::DesktopSettings settings;
    settings.social = on;
    return settings;
  }
  bool on = true;
};

class AccountsWorld {
 public:
  AccountsWorld();

  [[nodiscard]] auth::AccountServices services();
  // Dispatches the command from `main`, runs the tasks and returns the answer.
  [[nodiscard]] core::CallOutcome run(const std::string& name, const std::string& arguments_json = "{}");
  // Puts the fake player's session in place, as a finished sign-in would.
  void sign_in();
  // The requests that reached `path`.
  [[nodiscard]] std::size_t count(std::string_view path) const { return server.requests_to(path).size(); }

  FakeHttpsServer server;
  FakeAccounts accounts{server};
  FakeTime time;
  MemoryCredentials credentials;
  SocialSwitch desktop_settings;
  bool& social_on = desktop_settings.on;
  FakeApp fake;
  // What the process's exit calls.
  std::function<void()> stop_sign_in;
};

}  // namespace orvane::testing
