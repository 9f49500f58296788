#pragma once
// The application handle that commands and background work receive: the host, the task
// runtime, the two session states and the command bodies. Owned by `run` for the life of
// the process.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "auth/session_state.hpp"
#include "bridge/listener.hpp"
#include "lib/command_registry.hpp"
#include "lib/host.hpp"
#include "lib/task_runner.hpp"

namespace orvane::lib {

struct App {
  App(Host& host_, TaskRunner& tasks_) : host(host_), tasks(tasks_) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Host& host;
  TaskRunner& tasks;
  auth::SessionState session;
  auth::SocialState social;
  CommandRegistry commands;

  // The deep link given on the command line of this start, if any.
  std::optional<std::string> start_link;
  // Written once by the setup hook on the main thread, before any task reads them;
  // absent for the whole run when the listener could not be opened. The accept loop takes
  // the listener over.
  std::optional<bridge::BridgeEndpoint> bridge_endpoint;
  std::optional<bridge::BridgeListener> bridge_listener;

  std::atomic<bool> tray_created{false};
  // Whether closing `main` should hide it to the tray: the desktop settings' choice, read
  // at each close. Unset means never.
  std::function<bool()> close_to_tray;
  std::atomic<bool> quitting{false};
};

}  // namespace orvane::lib
