#pragma once
// The one answer, for the whole process, to "does a game run?". Two sources: the game child
// that the launch started and a game found already running, recognised by the folder of its
// executable (the tracked game). A launch holds the running-game slot from its first check
// to the storing of its child, so that two launches never start two games; holding it makes
// nobody wait, since the question above never looks at the slot. Each record has its own
// lock, held only for a poll or an assignment and never while a file or the network is
// used; the order is the child's lock before the tracked game's, never the reverse.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "core/game_probe.hpp"
#include "platform/process.hpp"

namespace orvane::launch {

class RunningGame {
 public:
  explicit RunningGame(platform::ProcessControl& processes) : processes_(processes) {}
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // The slot held by one launch; given back when destroyed.
  class Slot {
   public:
    Slot(Slot&& other) noexcept : game_(other.game_) { other.game_ = nullptr; }
    Slot& operator=(Slot&&) = delete;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();

    // Whether the launcher's child still runs (see `is_game_running`).
    [[nodiscard]] bool child_alive();
    // Whether the tracked game still runs (see `tracked_game_alive`).
    [[nodiscard]] bool tracked_alive();
    // Stores the newly started child in place of whatever was stored; its watcher asks
    // about it by the number answered, which no later child gets (a process id may be
    // given again once its process has ended).
    [[nodiscard]] std::uint64_t store_child(platform::ProcessId child);

   private:
    friend class RunningGame;
    explicit Slot(RunningGame& game) : game_(&game) {}
    RunningGame* game_;
  };
  // The slot, or none at once while another launch holds it.
  [[nodiscard]] std::optional<Slot> take_slot();

  // True while the launcher's child runs or the tracked game runs; never waits for a launch
  // in progress. A child found ended is forgotten and its exit code kept for its own
  // watcher; a failed check forgets it and keeps nothing. The tracked game is asked after
  // the child's lock is released, so that reading the process table never holds it.
  [[nodiscard]] bool is_game_running();

  // Whether the child stored under `child_number` is still the stored one and runs: the
  // watcher of that child asks it.
  [[nodiscard]] bool child_running(std::uint64_t child_number);

  // Whether a launch stored another child after the one numbered `child_number`: the game
  // folder's files are then that later game's.
  [[nodiscard]] bool launched_after(std::uint64_t child_number);

  // Whether the tracked game's process still runs an executable of its folder; one found
  // ended or running another program is forgotten.
  [[nodiscard]] bool tracked_game_alive();

  // Looks for a running process whose executable lies in the folder of `executable`; a found
  // one becomes the tracked game (the searched path kept). Nothing found leaves the tracked
  // game as it was. Reads the whole process table.
  [[nodiscard]] bool track_game_process(const std::filesystem::path& executable);

  // The exit code kept for the child stored under `child_number` once it was found ended,
  // which is then forgotten; none while it runs, after a failed check, or when taken.
  [[nodiscard]] std::optional<std::int32_t> take_exit_status(std::uint64_t child_number);

 private:
  struct Child {
    platform::ProcessId id = 0;
    std::uint64_t number = 0;
  };
  struct Tracked {
    platform::ProcessId id = 0;
    std::filesystem::path executable;
  };

  // Polls the stored child; under child_mutex_.
  [[nodiscard]] bool poll_child_locked();
  [[nodiscard]] bool process_runs_exe(platform::ProcessId id, const std::filesystem::path& executable) const;

  platform::ProcessControl& processes_;
  std::mutex child_mutex_;
  bool slot_taken_ = false;                   // under child_mutex_
  std::optional<Child> child_;                // under child_mutex_
  std::uint64_t children_stored_ = 0;          // under child_mutex_
  // Exit codes of ended children not yet taken by their watchers, by child number; under
  // child_mutex_.
  std::map<std::uint64_t, std::int32_t> exit_statuses_;
  std::mutex tracked_mutex_;
  std::optional<Tracked> tracked_;  // under tracked_mutex_
};

// The process's own, over the system's process control.
[[nodiscard]] RunningGame& running_game();

// `running_game().is_game_running()`: what the install commands, the tray and `game_launched`
// ask before acting.
[[nodiscard]] bool is_game_running();

// The product's answer to the core's game probe: `is_game_running()`.
[[nodiscard]] const core::GameProbe& system_game_probe();

}  // namespace orvane::launch
