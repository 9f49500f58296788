#pragma once
// The desktop host as the start-up sees it, without any GTK type: it is configured step by
// step, built around the application context, then runs the event loop. The GTK and
// WebKit implementation lives in this folder's sources only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"
#include "config/app_context.hpp"
#include "host/single_instance.hpp"
#include "core/dispatcher.hpp"
#include "core/host.hpp"
#include "core/window_event.hpp"

namespace orvane::host {

struct HostOptions {
  // Test builds: let WebKitWebDriver drive the windows (the automation session's first
  // browsing context is `main`, each further one a `chat` tool window).
  bool automation = false;
};

// The host's optional services; a command of a service that was not enabled is unknown.
enum class Service { opener, updater, process, dialogs, notifications };

enum class ExitPhase { requested, exited };

class DesktopHost : public core::Host {
 public:
  using SecondInstanceHandler = std::function<void(std::vector<std::string> args, std::string cwd)>;
  using SetupHandler = std::function<void()>;
  using WindowEventHandler = std::function<core::WindowEventOutcome(std::string_view label, const core::WindowEvent&)>;
  using CommandHandler = std::function<bool(core::CommandCall)>;
  using ExitHandler = std::function<void(ExitPhase)>;

  // Makes this process the running instance (`first`), and keeps `args` for a restart.
  // When another instance already runs, hands it `args` and the working folder: on any
  // other outcome the caller ends without a window. `on_second` is later called on the
  // main thread with each later start's command line.
  [[nodiscard]] virtual ClaimOutcome claim_single_instance(const std::vector<std::string>& args,
                                                           SecondInstanceHandler on_second) = 0;
  // Links of these schemes are deep links.
  virtual void enable_deep_links(std::vector<std::string> schemes) = 0;
  virtual void enable(Service service) = 0;
  virtual void on_setup(SetupHandler handler) = 0;
  virtual void on_window_event(WindowEventHandler handler) = 0;
  virtual void on_command(CommandHandler handler) = 0;
  virtual void on_exit(ExitHandler handler) = 0;

  // Connects to the display and prepares the web views. Fails with a French text when no
  // display can be opened.
  [[nodiscard]] virtual common::Expected<void, std::string> build(const config::AppContext& context) = 0;
  // Opens the configured windows, calls the setup hook and runs the event loop until the
  // application exits; returns the exit code.
  [[nodiscard]] virtual int run() = 0;
};

[[nodiscard]] std::unique_ptr<DesktopHost> make_desktop_host(HostOptions options);

}  // namespace orvane::host
