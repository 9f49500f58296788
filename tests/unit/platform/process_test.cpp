/*
 * Exercises process control with real child processes. A fake java program is installed in a
 * temporary folder and steered by environment variables: it can dump what it was started with,
 * exit with a code, die by a signal, or wait for a file. Tests spawn it, then poll until it ends,
 * which also reaps it. The last test covers the key that identifies an executable by its folder.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "fakes/game_process.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

ChildPoll wait_for_end(ProcessControl& control, ProcessId child) {
  ChildPoll poll;
  // Stops at the first state other than running and keeps that poll, because the end of a child is
  // reported once and a further poll would answer unknown. On a timeout the expectation fails and
  // the caller gets the last running state.
  EXPECT_TRUE(testing::wait_until([&] {
    poll = control.poll_child(child);
    return poll.state != ChildPoll::State::running;
  }));
  return poll;
}

TEST(ProcessControl, StartsTheGameDetachedInItsFolderWithItsOwnEnvironment) {
  TempDir dir;
  const fs::path java = testing::install_fake_java(dir.path());
  fs::create_directories(dir / "game folder");
  // A descriptor the launcher left inheritable, a blocked signal and an ignored one: none of
  // them may reach the game.
  const int leaked = open("/dev/null", O_RDONLY);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  // A blocked signal mask and an ignored signal both survive fork and exec, so spawn has to reset
  // them in the child.
  pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
  signal(SIGPIPE, SIG_IGN);

  ProcessControl& control = system_process_control();
  const auto child = control.spawn({java,
                                    {"-Xmx1M", "a b", "$(touch x)", ""},
                                    dir / "game folder",
                                    {"FAKE_JAVA_DUMP=" + (dir / "dump.json").string(), "ORVANE_PACK_VERSION=1.2"}});
  // Undone before the assertion below, which may leave the test early.
  pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
  close(leaked);
  ASSERT_TRUE(child) << child.error().display();

  const auto dump = testing::read_game_dump(dir / "dump.json");
  ASSERT_FALSE(dump.is_null());
  // The shell syntax must arrive as plain text and the empty argument must not be lost. Had a
  // shell run it, touch would have left a file named x in the working folder, which is checked
  // further down.
  EXPECT_EQ(dump["argv"], common::Json(std::vector<std::string>{java.string(), "-Xmx1M", "a b", "$(touch x)", ""}));
  EXPECT_EQ(dump["cwd"], (dir / "game folder").string());
  // Compares the whole object, so a variable inherited from the test process would show up as a
  // difference.
  EXPECT_EQ(dump["env"], common::Json::parse(R"({"ORVANE_PACK_VERSION":"1.2"})"));
  EXPECT_EQ(dump["pid"], *child);
  EXPECT_EQ(dump["sid"], *child) << "the game leads a session of its own";
  EXPECT_EQ(dump["fds"], common::Json::array());
  EXPECT_EQ(dump["blocked"], false);
  EXPECT_EQ(dump["sigpipe_ignored"], false);
  EXPECT_FALSE(fs::exists(dir / "game folder" / "x"));

  const ChildPoll end = wait_for_end(control, *child);
  EXPECT_EQ(end.state, ChildPoll::State::ended);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(control.poll_child(*child).state, ChildPoll::State::unknown) << "an ended child is reaped once";
}

TEST(ProcessControl, ReportsTheExitCodeOrTheSignalAbove128) {
  TempDir dir;
  const fs::path java = testing::install_fake_java(dir.path());
  ProcessControl& control = system_process_control();
  // A signal is reported as 128 plus its number: 9 gives 137 and 6 gives 134. Plain exit codes
  // pass unchanged up to 255.
  const std::pair<std::string, std::int32_t> cases[] = {
      {"FAKE_JAVA_EXIT=3", 3}, {"FAKE_JAVA_EXIT=255", 255}, {"FAKE_JAVA_SIGNAL=9", 137}, {"FAKE_JAVA_SIGNAL=6", 134}};
  for (const auto& [variable, code] : cases) {
    const auto child = control.spawn({java, {}, dir.path(), {variable}});
    ASSERT_TRUE(child);
    const ChildPoll end = wait_for_end(control, *child);
    EXPECT_EQ(end.state, ChildPoll::State::ended);
    EXPECT_EQ(end.exit_code, code) << variable;
  }
}

TEST(ProcessControl, AFailedStartIsTheIoError) {
  TempDir dir;
  // Both failures, a missing program and a missing working folder, must come back from spawn
  // itself and not as a child that ends at once.
  const auto missing = system_process_control().spawn({dir / "absent/java", {}, dir.path(), {}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), common::CommandError::Kind::io);
  const fs::path java = testing::install_fake_java(dir.path());
  EXPECT_FALSE(system_process_control().spawn({java, {}, dir / "no such folder", {}}));
}

TEST(ProcessControl, FindsRunningProcessesByExecutable) {
  TempDir dir;
  const fs::path java = testing::install_fake_java(dir.path());
  ProcessControl& control = system_process_control();
  // The child stays alive until the file "go" exists, so it can be looked up without racing
  // against its end.
  const auto child = control.spawn({java, {}, dir.path(), {"FAKE_JAVA_HOLD=" + (dir / "go").string()}});
  ASSERT_TRUE(child);
  // Asked repeatedly, to give a child that does not show java as its executable yet time to do so.
  // The path is made canonical because the temporary folder may lie behind a symbolic link.
  ASSERT_TRUE(testing::wait_until([&] { return control.executable_of(*child) == fs::canonical(java); }));
  bool listed = false;
  for (const auto& process : control.processes()) listed = listed || process.id == *child;
  EXPECT_TRUE(listed);
  std::ofstream(dir / "go") << "";
  EXPECT_EQ(wait_for_end(control, *child).state, ChildPoll::State::ended);
  // The wait above has reaped the child, so its id no longer leads to an executable.
  EXPECT_FALSE(control.executable_of(*child));
}

TEST(ExecutableFolderKey, ResolvesTheFolderAndRefusesBarePaths) {
  TempDir dir;
  fs::create_directories(dir / "runtime/bin");
  fs::create_directory_symlink(dir / "runtime", dir / "link");
  // The file name is left out of the key, so java and javaw in one folder match, and the symbolic
  // link resolves to the same place. Neither file is created: the folder alone has to exist.
  EXPECT_EQ(executable_folder_key(dir / "link/bin/java"), executable_folder_key(dir / "runtime/bin/javaw"));
  EXPECT_EQ(executable_folder_key(dir / "runtime/./bin/java"), fs::canonical(dir / "runtime/bin").string());
  EXPECT_NE(executable_folder_key(dir / "runtime/java"), executable_folder_key(dir / "runtime/bin/java"));
  // The root has no file name and a bare "java" has no folder, so neither gives a key.
  EXPECT_FALSE(executable_folder_key("/"));
  EXPECT_FALSE(executable_folder_key("java"));
}

}  // namespace
}  // namespace orvane::platform
