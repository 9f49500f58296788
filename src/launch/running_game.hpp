#pragma once
// The one answer, for the whole process, to "does a game run?". Two sources: the game child
// that the launch started (the slot) and a game found already running, recognised by the
// folder of its executable (the tracked game). Each record has its own lock; the order is
// the slot's lock before the tracked game's or the exit status's, never the reverse.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

#include "lib/game_probe.hpp"
#include "platform/process.hpp"

namespace orvane::launch {

class RunningGame {
 public:
  explicit RunningGame(platform::ProcessControl& processes) : processes_(processes) {}
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // The slot held by one caller: the launch's second check and the storing of its child.
  class Slot {
   public:
    // Whether the slot's child still runs. A child found ended is forgotten and its exit
    // code recorded for the watcher; a failed check forgets it and records nothing.
    [[nodiscard]] bool child_alive();
    // Whether the tracked game still runs (see `tracked_game_alive`).
    [[nodiscard]] bool tracked_alive() { return game_.tracked_game_alive(); }
    // Stores the newly started child in place of whatever the slot held.
    void store_child(platform::ProcessId child) { game_.child_ = child; }

   private:
    friend class RunningGame;
    explicit Slot(RunningGame& game) : game_(game), lock_(game.slot_mutex_) {}
    RunningGame& game_;
    std::unique_lock<std::mutex> lock_;
  };
  [[nodiscard]] Slot hold_slot() { return Slot(*this); }

  // True while the launcher's child runs or the tracked game runs. The child is polled under
  // the slot's lock; the tracked game is asked after it is released, so that reading the
  // process table never holds the slot. May record the exit code of a child that just ended.
  [[nodiscard]] bool is_game_running();

  // Whether the tracked game's process still runs an executable of its folder; one found
  // ended or running another program is forgotten.
  [[nodiscard]] bool tracked_game_alive();

  // Looks for a running process whose executable lies in the folder of `executable`; a found
  // one becomes the tracked game (the searched path kept). Nothing found leaves the tracked
  // game as it was. Reads the whole process table: never called with the slot held.
  [[nodiscard]] bool track_game_process(const std::filesystem::path& executable);

  // The exit code recorded for the last child, which is then forgotten.
  [[nodiscard]] std::optional<std::int32_t> take_exit_status();

 private:
  struct Tracked {
    platform::ProcessId id = 0;
    std::filesystem::path executable;
  };

  [[nodiscard]] bool process_runs_exe(platform::ProcessId id, const std::filesystem::path& executable) const;

  platform::ProcessControl& processes_;
  std::mutex slot_mutex_;
  std::optional<platform::ProcessId> child_;  // under slot_mutex_
  std::mutex tracked_mutex_;
  std::optional<Tracked> tracked_;  // under tracked_mutex_
  std::mutex exit_mutex_;
  std::optional<std::int32_t> exit_status_;  // under exit_mutex_
};

// The process's own, over the system's process control.
[[nodiscard]] RunningGame& running_game();

// `running_game().is_game_running()`: what the install commands, the tray and `game_launched`
// ask before acting.
[[nodiscard]] bool is_game_running();

// The same question behind the core's interface, for the commands whose tests pretend a game
// runs.
using GameProbe = lib::GameProbe;

// The product's probe: `is_game_running()`.
[[nodiscard]] const GameProbe& system_game_probe();

}  // namespace orvane::launch
