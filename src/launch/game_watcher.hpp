#pragma once
// The watcher of a game the launch started: it waits until its own child has ended, raises
// "game-crashed" when that game ended badly, and, unless another game runs by then, ends the
// game session on the desktop (tool windows closed, their records still open; `main` shown).
// Each watcher takes its own child's exit status only, so that a poll of `game_launched` or a
// later launch never moves one game's end to another's watcher.

#include <chrono>
#include <cstdint>

#include "common/sleeper.hpp"
#include "core/app.hpp"
#include "core/game_windows.hpp"
#include "launch/crash_detection.hpp"
#include "launch/running_game.hpp"

namespace orvane::launch {

inline constexpr const char* game_crashed_event = "game-crashed";

struct GameWatch {
  core::App& app;
  core::GameWindows& windows;
  RunningGame& game;
  std::uint64_t child_number = 0;    // as the running-game slot numbered the child
  LastLaunch::Value launch;          // the child's game folder and start
  common::Sleeper& sleeper;
  std::chrono::milliseconds interval{2000};
};

// The body of the watcher's thread: sleeps `interval`, then again while its child runs; the
// window calls are posted to the main thread. Returns when the crash check is done.
void game_watcher(const GameWatch& watch);

}  // namespace orvane::launch
