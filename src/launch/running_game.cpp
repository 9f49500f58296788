/*
 * Keeps two separately locked records, the launched child and the tracked process, and answers
 * from them whether a game runs. A launch goes through the slot: it asks about both records,
 * stores its child, and the slot's destructor frees the place for the next launch. The end of a
 * child is noticed only when something polls it, and that poll moves its exit code into a map
 * where its watcher takes it by number.
 */
#include "launch/running_game.hpp"

namespace orvane::launch {

RunningGame::Slot::~Slot() {
  // A moved-from slot holds null, so moving one out of `take_slot` frees nothing and only the last
  // holder gives the place back.
  if (game_ == nullptr) return;
  const std::lock_guard lock(game_->child_mutex_);
  game_->slot_taken_ = false;
}

bool RunningGame::Slot::child_alive() {
  const std::lock_guard lock(game_->child_mutex_);
  return game_->poll_child_locked();
}

bool RunningGame::Slot::tracked_alive() { return game_->tracked_game_alive(); }

std::uint64_t RunningGame::Slot::store_child(platform::ProcessId child) {
  const std::lock_guard lock(game_->child_mutex_);
  // The counter doubles as the newest child's number: the first child gets 1, and
  // `launched_after(1)` turns true once a second is stored.
  game_->child_ = Child{child, ++game_->children_stored_};
  return game_->child_->number;
}

std::optional<RunningGame::Slot> RunningGame::take_slot() {
  const std::lock_guard lock(child_mutex_);
  if (slot_taken_) return std::nullopt;
  slot_taken_ = true;
  return Slot(*this);
}

bool RunningGame::poll_child_locked() {
  if (!child_) return false;
  const platform::ChildPoll poll = processes_.poll_child(child_->id);
  if (poll.state == platform::ChildPoll::State::running) return true;
  // Runs before the reset because the number is read from `child_`.
  if (poll.state == platform::ChildPoll::State::ended) exit_statuses_[child_->number] = poll.exit_code;
  child_.reset();
  return false;
}

bool RunningGame::is_game_running() {
  {
    const std::lock_guard lock(child_mutex_);
    if (poll_child_locked()) return true;
  }
  return tracked_game_alive();
}

bool RunningGame::child_running(std::uint64_t child_number) {
  const std::lock_guard lock(child_mutex_);
  // The number is compared before the poll, so the watcher of an earlier child gets false without
  // polling the later one.
  return child_ && child_->number == child_number && poll_child_locked();
}

bool RunningGame::launched_after(std::uint64_t child_number) {
  const std::lock_guard lock(child_mutex_);
  return children_stored_ > child_number;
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
    // A process whose folder yields no key differs from `key`, which holds a value here, and is
    // passed over.
    if (platform::executable_folder_key(process.executable) != key) continue;
    const std::lock_guard lock(tracked_mutex_);
    tracked_ = Tracked{process.id, executable};
    return true;
  }
  return false;
}

std::optional<std::int32_t> RunningGame::take_exit_status(std::uint64_t child_number) {
  const std::lock_guard lock(child_mutex_);
  const auto found = exit_statuses_.find(child_number);
  if (found == exit_statuses_.end()) return std::nullopt;
  const std::int32_t code = found->second;
  exit_statuses_.erase(found);
  return code;
}

bool RunningGame::process_runs_exe(platform::ProcessId id, const std::filesystem::path& executable) const {
  const auto key = platform::executable_folder_key(executable);
  if (!key) return false;
  const auto running = processes_.executable_of(id);
  // Comparing the folder as well as the id keeps a reused process id from passing for the game.
  return running && platform::executable_folder_key(*running) == key;
}

RunningGame& running_game() {
  // Never destroyed: a watcher thread may still ask it while the process exits.
  static RunningGame* const game = new RunningGame(platform::system_process_control());
  return *game;
}

bool is_game_running() { return running_game().is_game_running(); }

namespace {

class SystemGameProbe final : public core::GameProbe {
 public:
  [[nodiscard]] bool is_game_running() const override { return launch::is_game_running(); }
};

}  // namespace

const core::GameProbe& system_game_probe() {
  static const SystemGameProbe probe;
  return probe;
}

}  // namespace orvane::launch
