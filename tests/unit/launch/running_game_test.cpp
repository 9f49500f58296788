/*
 * Checks how the launcher knows whether a game is running, from two sources: a child process
 * stored by a launch, and a process found in the process table by its executable's folder. Each
 * test scripts the fake, using `children` for polled states and `table` for executable paths, then
 * questions the same RunningGame. Storing a child gives a number, and later questions go by that
 * number because a process id can be given again. The exit code seen at the child's end waits
 * under its number until it is taken.
 */
#include "launch/running_game.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_processes.hpp"

namespace orvane::launch {
namespace {

using platform::ChildPoll;
using platform::ProcessId;

using testing::FakeProcesses;

const std::filesystem::path runtime_java = "/games/orvane/runtime/bin/java";

std::uint64_t store(RunningGame& game, ProcessId child) { return testing::store_child(game, child); }

TEST(RunningGame, TheChildRunsUntilItEndsAndItsExitCodeIsTakenOnce) {
  FakeProcesses processes;
  RunningGame game(processes);
  EXPECT_FALSE(game.is_game_running());
  EXPECT_EQ(processes.polls, 0) << "an empty slot asks nothing";

  const auto number = store(game, 7);
  processes.children[7] = {ChildPoll::State::running, 0};
  EXPECT_TRUE(game.is_game_running());
  EXPECT_TRUE(game.child_running(number));
  EXPECT_FALSE(game.take_exit_status(number)) << "nothing recorded while it runs";

  processes.children[7] = {ChildPoll::State::ended, -1073741819};  // a status with its high bit set
  EXPECT_FALSE(game.is_game_running());
  EXPECT_FALSE(game.child_running(number));
  EXPECT_EQ(game.take_exit_status(number), -1073741819);
  // Taking the code removes it, so a second watcher with the same number would get nothing.
  EXPECT_FALSE(game.take_exit_status(number));
}

// A poll of `game_launched` reaps the first game; a second one starts before the first
// game's watcher asks: each watcher still gets its own game's end, and only its own.
TEST(RunningGame, EachChildKeepsItsOwnExitCodeUntilItsWatcherTakesIt) {
  FakeProcesses processes;
  RunningGame game(processes);
  const auto first = store(game, 7);
  processes.children[7] = {ChildPoll::State::ended, 3};
  // This question sees the end and keeps code 3 under `first`. It has to come before the next
  // store, which reuses process id 7 and whose state then replaces this one.
  EXPECT_FALSE(game.is_game_running());
  const auto second = store(game, 7);  // the same process id, given again
  EXPECT_NE(second, first);
  processes.children[7] = {ChildPoll::State::running, 0};
  EXPECT_FALSE(game.child_running(first)) << "the first child ended, whatever runs now";
  EXPECT_TRUE(game.child_running(second));
  EXPECT_EQ(game.take_exit_status(first), 3);
  EXPECT_FALSE(game.take_exit_status(second));
  processes.children[7] = {ChildPoll::State::ended, 0};
  EXPECT_FALSE(game.child_running(second));
  EXPECT_EQ(game.take_exit_status(second), 0);
  EXPECT_FALSE(game.take_exit_status(first));
}

TEST(RunningGame, AFailedCheckForgetsTheChildWithoutAnExitCode) {
  FakeProcesses processes;
  RunningGame game(processes);
  // `children` has no entry 9, which differs from an entry that ended: the child is dropped and no
  // code is made up for it.
  const auto number = store(game, 9);  // unknown to the table: the check fails
  EXPECT_FALSE(game.is_game_running());
  EXPECT_FALSE(game.take_exit_status(number));
  const int polls = processes.polls;
  // The poll count must not move here, since a forgotten child is not asked about again.
  EXPECT_FALSE(game.is_game_running());
  EXPECT_EQ(processes.polls, polls) << "the slot was emptied";
}

// One launch at a time holds the slot; holding it keeps no one else waiting.
TEST(RunningGame, TheSlotIsHeldByOneLaunchAndBlocksNoQuestion) {
  FakeProcesses processes;
  RunningGame game(processes);
  auto slot = game.take_slot();
  ASSERT_TRUE(slot);
  EXPECT_FALSE(game.take_slot());
  EXPECT_FALSE(game.is_game_running());
  (void)slot->store_child(7);
  processes.children[7] = {ChildPoll::State::running, 0};
  EXPECT_TRUE(game.is_game_running());
  // Destroying the slot is what releases it. The slot taken on the next line is a temporary and is
  // released at the end of that statement.
  slot.reset();
  EXPECT_TRUE(game.take_slot());
}

TEST(RunningGame, TracksAProcessOfTheRuntimeFolderUntilItsIdRunsSomethingElse) {
  FakeProcesses processes;
  processes.table = {{40, "/usr/bin/bash"}, {41, "/games/orvane/runtime/bin/javaw"}, {42, runtime_java}};
  RunningGame game(processes);
  EXPECT_TRUE(game.track_game_process(runtime_java));
  EXPECT_TRUE(game.is_game_running());

  // Process 42 still runs the runtime's java here, so the false answer below shows that tracking
  // follows the one id it picked, 41, and not any process that matches. The id alone is not enough
  // either: its executable is checked again at each question.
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
  // A search that finds nothing returns false but leaves process 41 tracked, so the return value
  // does not tell whether a game is alive.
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
  auto slot = game.take_slot();
  ASSERT_TRUE(slot);
  // No child was stored, so the two sources must answer differently; a slot that merged them would
  // fail one of these checks.
  EXPECT_FALSE(slot->child_alive());
  EXPECT_TRUE(slot->tracked_alive());
}

}  // namespace
}  // namespace orvane::launch
