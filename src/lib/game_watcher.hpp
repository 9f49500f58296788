#pragma once
// The watcher of a game the launch started: it waits until no game runs, ends the game
// session on the desktop (tool windows closed, their records still open; `main` shown), takes
// the exit status once and raises "game-crashed" when the game ended badly.

#include <chrono>

#include "common/sleeper.hpp"
#include "launch/crash_detection.hpp"
#include "launch/running_game.hpp"
#include "lib/app.hpp"

namespace orvane::lib {

inline constexpr const char* game_crashed_event = "game-crashed";

struct GameWatch {
  App& app;
  launch::RunningGame& game;
  const launch::LastLaunch& launches;
  common::Sleeper& sleeper;
  std::chrono::milliseconds interval{2000};
};

// The body of the watcher's thread: sleeps `interval`, then again while a game runs; the
// window calls are posted to the main thread. Returns when the crash check is done.
void game_watcher(const GameWatch& watch);

}  // namespace orvane::lib
