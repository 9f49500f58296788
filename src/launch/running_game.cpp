#include "launch/running_game.hpp"

namespace orvane::launch {

bool RunningGame::Slot::child_alive() {
  if (!game_.child_) return false;
  const platform::ChildPoll poll = game_.processes_.poll_child(*game_.child_);
  if (poll.state == platform::ChildPoll::State::running) return true;
  if (poll.state == platform::ChildPoll::State::ended) {
    const std::lock_guard exit_lock(game_.exit_mutex_);
    game_.exit_status_ = poll.exit_code;
  }
  game_.child_.reset();
  return false;
}

bool RunningGame::is_game_running() {
  if (hold_slot().child_alive()) return true;
  return tracked_game_alive();
}

bool RunningGame::tracked_game_alive() {
  const std::lock_guard lock(tracked_mutex_);
  if (!tracked_) return false;
  if (process_runs_exe(tracked_->id, tracked_->executable)) return true;
  tracked_.reset();
  return false;
}

bool RunningGame::track_game_process(const std::filesystem::path& executable) {
  const auto key = platform::executable_folder_key(executable);
  if (!key) return false;
  for (const auto& process : processes_.processes()) {
    if (platform::executable_folder_key(process.executable) != key) continue;
    const std::lock_guard lock(tracked_mutex_);
    tracked_ = Tracked{process.id, executable};
    return true;
  }
  return false;
}

std::optional<std::int32_t> RunningGame::take_exit_status() {
  const std::lock_guard lock(exit_mutex_);
  return std::exchange(exit_status_, std::nullopt);
}

bool RunningGame::process_runs_exe(platform::ProcessId id, const std::filesystem::path& executable) const {
  const auto key = platform::executable_folder_key(executable);
  if (!key) return false;
  const auto running = processes_.executable_of(id);
  return running && platform::executable_folder_key(*running) == key;
}

RunningGame& running_game() {
  // Never destroyed: a watcher thread may still ask it while the process exits.
  static RunningGame* const game = new RunningGame(platform::system_process_control());
  return *game;
}

bool is_game_running() { return running_game().is_game_running(); }

namespace {

class SystemGameProbe final : public GameProbe {
 public:
  [[nodiscard]] bool is_game_running() const override { return launch::is_game_running(); }
};

}  // namespace

const GameProbe& system_game_probe() {
  static const SystemGameProbe probe;
  return probe;
}

}  // namespace orvane::launch
