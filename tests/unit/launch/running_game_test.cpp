#include "launch/running_game.hpp"

#include <gtest/gtest.h>

#include <map>

namespace orvane::launch {
namespace {

using platform::ChildPoll;
using platform::ProcessId;

// A process table in memory: children with their state, processes with their executables.
class FakeProcesses final : public platform::ProcessControl {
 public:
  common::Result<ProcessId> spawn(const platform::ProcessStart&) override { return next_id++; }
  ChildPoll poll_child(ProcessId child) override {
    ++polls;
    const auto found = children.find(child);
    if (found == children.end()) return {ChildPoll::State::unknown, 0};
    const ChildPoll poll = found->second;
    if (poll.state == ChildPoll::State::ended) children.erase(found);
    return poll;
  }
  std::optional<std::filesystem::path> executable_of(ProcessId id) const override {
    const auto found = table.find(id);
    if (found == table.end()) return std::nullopt;
    return found->second;
  }
  std::vector<platform::ProcessEntry> processes() const override {
    ++scans;
    std::vector<platform::ProcessEntry> entries;
    for (const auto& [id, exe] : table) entries.push_back({id, exe});
    return entries;
  }

  ProcessId next_id = 100;
  std::map<ProcessId, ChildPoll> children;
  std::map<ProcessId, std::filesystem::path> table;
  int polls = 0;
  mutable int scans = 0;
};

const std::filesystem::path runtime_java = "/games/orvane/runtime/bin/java";

TEST(RunningGame, TheChildRunsUntilItEndsAndItsExitCodeIsTakenOnce) {
  FakeProcesses processes;
  RunningGame game(processes);
  EXPECT_FALSE(game.is_game_running());
  EXPECT_EQ(processes.polls, 0) << "an empty slot asks nothing";

  game.hold_slot().store_child(7);
  processes.children[7] = {ChildPoll::State::running, 0};
  EXPECT_TRUE(game.is_game_running());
  EXPECT_FALSE(game.take_exit_status()) << "nothing recorded while it runs";

  processes.children[7] = {ChildPoll::State::ended, -1073741819};  // a status with its high bit set
  EXPECT_FALSE(game.is_game_running());
  EXPECT_FALSE(game.is_game_running());
  EXPECT_EQ(game.take_exit_status(), -1073741819);
  EXPECT_FALSE(game.take_exit_status());
}

TEST(RunningGame, AFailedCheckForgetsTheChildWithoutAnExitCode) {
  FakeProcesses processes;
  RunningGame game(processes);
  game.hold_slot().store_child(9);  // unknown to the table: the check fails
  EXPECT_FALSE(game.is_game_running());
  EXPECT_FALSE(game.take_exit_status());
  const int polls = processes.polls;
  EXPECT_FALSE(game.is_game_running());
  EXPECT_EQ(processes.polls, polls) << "the slot was emptied";
}

TEST(RunningGame, TracksAProcessOfTheRuntimeFolderUntilItsIdRunsSomethingElse) {
  FakeProcesses processes;
  processes.table = {{40, "/usr/bin/bash"}, {41, "/games/orvane/runtime/bin/javaw"}, {42, runtime_java}};
  RunningGame game(processes);
  EXPECT_TRUE(game.track_game_process(runtime_java));
  EXPECT_TRUE(game.is_game_running());

  processes.table[41] = "/usr/bin/sleep";  // the id reused by a process of another folder
  EXPECT_FALSE(game.is_game_running());
  processes.table[41] = runtime_java;
  EXPECT_FALSE(game.is_game_running()) << "a forgotten game stays forgotten";
}

TEST(RunningGame, NothingFoundKeepsTheTrackedGame) {
  FakeProcesses processes;
  processes.table = {{41, runtime_java}};
  RunningGame game(processes);
  ASSERT_TRUE(game.track_game_process(runtime_java));
  EXPECT_FALSE(game.track_game_process("/elsewhere/bin/java"));
  EXPECT_TRUE(game.tracked_game_alive());
  processes.table.clear();
  EXPECT_FALSE(game.tracked_game_alive());
  EXPECT_FALSE(game.track_game_process(runtime_java));
}

TEST(RunningGame, TheSlotSeesBothSources) {
  FakeProcesses processes;
  RunningGame game(processes);
  processes.table = {{41, runtime_java}};
  ASSERT_TRUE(game.track_game_process(runtime_java));
  auto slot = game.hold_slot();
  EXPECT_FALSE(slot.child_alive());
  EXPECT_TRUE(slot.tracked_alive());
}

}  // namespace
}  // namespace orvane::launch
