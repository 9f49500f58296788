#pragma once
// The application handle that commands and background work receive: the host, the task
// runtime, the two session states and the command bodies. Owned by `run` for the life of
// the process.

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "common/sleeper.hpp"
#include "core/bridge_endpoint.hpp"
#include "core/command_registry.hpp"
#include "core/game_probe.hpp"
#include "core/host.hpp"
#include "core/session_state.hpp"
#include "core/shell_state.hpp"
#include "core/task_runner.hpp"
#include "platform/bridge_listener.hpp"

namespace orvane::core {

struct App {
  App(Host& host_, TaskRunner& tasks_, const GameProbe& game_) : host(host_), tasks(tasks_), game(game_) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Host& host;
  TaskRunner& tasks;
  // Whether a game of the installation runs: the tray's left click asks it.
  const GameProbe& game;
  SessionState session;
  SocialState social;
  CommandRegistry commands;

  // The deep link given on the command line of this start, if any.
  std::optional<std::string> start_link;
  // Written once by the setup hook on the main thread, before any task reads them;
  // absent for the whole run when the listener could not be opened. The accept loop takes
  // the listener over.
  std::optional<BridgeEndpoint> bridge_endpoint;
  std::optional<platform::BridgeListener> bridge_listener;

  // Whether a tray holds the icon now.
  std::atomic<bool> tray_created{false};
  // Whether closing `main` should hide it to the tray: the desktop settings' choice, read
  // at each close. Unset means never.
  std::function<bool()> close_to_tray;
  std::atomic<bool> quitting{false};

  // Seams to the game bridge, unset without one: a tool window's bridge topic (its label) is
  // watched while the window exists; `serve_bridge` starts the accept loop, which takes
  // `bridge_listener` over, once `bridge_endpoint` is set.
  std::function<void(std::string_view topic, bool watched)> set_topic_watched;
  std::function<void()> serve_bridge;
  // Seam to the support room: one delivery of deep links (a later start's link), handed
  // over on the main thread. Unset until the setup hook registers it.
  std::function<void(std::span<const std::string> urls)> deep_links;

  // Window records, tray language and click, tool windows closing at a game's end.
  ShellState shell;
  // Requested when the application exits: background loops (the window-state saver, the
  // notifier) end their waits and return.
  std::stop_source background_stop;
  // How the background loops wait; tests put a sleeper that does not sleep for real.
  common::Sleeper* background_sleeper = &common::system_sleeper();
  // Declared last, so that it is stopped and joined before the records it writes go.
  std::jthread window_state_saver;
};

}  // namespace orvane::core
