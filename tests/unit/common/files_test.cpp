#include "common/files.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>

#include "fakes/test_dirs.hpp"

namespace orvane::common {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

void plant(const fs::path& path) { std::ofstream(path) << "left over"; }

// A child process held until the end of the test, then killed and reaped.
class HeldChild {
 public:
  HeldChild() : pid_(::fork()) {
    if (pid_ == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~HeldChild() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  HeldChild(const HeldChild&) = delete;
  HeldChild& operator=(const HeldChild&) = delete;
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// The pid of a process that has ended and been reaped.
pid_t ended_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// The name of the temporary file that one save of `target` created, learnt by watching the
// folder during the save.
std::string temporary_of_one_save(const fs::path& target) {
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  EXPECT_GE(watch, 0);
  EXPECT_GE(::inotify_add_watch(watch, target.parent_path().c_str(), IN_CREATE), 0);
  EXPECT_TRUE(write_file_atomic(target, "probe"));
  alignas(inotify_event) char buffer[4096];
  const ssize_t got = ::read(watch, buffer, sizeof buffer);
  ::close(watch);
  if (got <= 0) return {};
  return reinterpret_cast<const inotify_event*>(buffer)->name;
}

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  testing::TempDir dir;
  const auto target = dir / "data" / "install.json";
  ASSERT_TRUE(write_file_atomic(target, "first", {.create_parents = true}));
  ASSERT_TRUE(write_file_atomic(target, "second"));
  EXPECT_EQ(*read_file(target), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "data"), {}), 1);
}

TEST(AtomicWrite, AFailedReplaceLeavesNothingBehind) {
  testing::TempDir dir;
  const auto target = dir / "busy";  // a folder cannot be replaced by a file
  std::filesystem::create_directories(target / "inside");
  auto status = write_file_atomic(target, "new");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), CommandError::Kind::io);
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicWrite, MissingFolderIsAnIoErrorNamingThePath) {
  testing::TempDir dir;
  auto status = write_file_atomic(dir / "absent" / "x.json", "{}");
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().display().find("absent"), std::string::npos);
  auto missing = read_file(dir / "nothing.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display().rfind("io: ", 0), 0u);
}

TEST(AtomicWrite, StepsOverTakenNamesOfItsOwnPid) {
  testing::TempDir dir;
  const fs::path target = dir / "settings.json";
  const std::string first = temporary_of_one_save(target);
  const std::string prefix = "settings.json." + std::to_string(::getpid()) + "-";
  ASSERT_TRUE(first.starts_with(prefix) && first.ends_with(".tmp")) << first;
  const unsigned long counter = std::stoul(first.substr(prefix.size()));
  // What a crashed earlier process with the same pid left under the next two names.
  const std::string taken[] = {prefix + std::to_string(counter + 1) + ".tmp",
                               prefix + std::to_string(counter + 2) + ".tmp"};
  for (const auto& name : taken) plant(dir / name);

  ASSERT_TRUE(write_file_atomic(target, "saved"));
  EXPECT_EQ(*read_file(target), "saved");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"settings.json", taken[0], taken[1]}))
      << "files named with a running process's pid are left alone, this process's included";
}

TEST(AtomicWrite, RemovesTheTemporaryFilesOfEndedProcessesOnly) {
  testing::TempDir dir;
  const HeldChild running;
  const std::string dead = std::to_string(ended_pid());
  const std::string live = std::to_string(running.pid());
  const std::set<std::string> kept = {
      "install.json." + live + "-0.tmp",
      "other.json." + dead + "-0.tmp",    // another file's
      "install.json." + dead + "-x.tmp",  // not our pattern
      "install.json." + dead + ".tmp",    // not our pattern
      "install.json.0-3.tmp",             // pid 0 names no process
      "install.json.-1-3.tmp",            // nor does a negative one
  };
  for (const auto& name : kept) plant(dir / name);
  plant(dir / ("install.json." + dead + "-0.tmp"));
  plant(dir / ("install.json." + dead + "-17.tmp"));

  ASSERT_TRUE(write_file_atomic(dir / "install.json", "{}"));
  auto expected = kept;
  expected.insert("install.json");
  EXPECT_EQ(names_in(dir.path()), expected);
}

}  // namespace
}  // namespace orvane::common
