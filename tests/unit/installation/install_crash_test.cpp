/*
 * Starts a separate installation program against a fake pack server, kills it partway, and checks
 * that a second run over the same folders ends with a complete installation. An undisturbed
 * reference run comes first, and its number of output lines sets the points at which the later
 * runs are killed. Child owns the process and the reading end of its output pipe. The settings
 * file and the data folder reach the program through environment variables, so these must be set
 * before a Child is constructed.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "fakes/fake_pack_world.hpp"
#include "fakes/test_dirs.hpp"
#include "install_record/record_store.hpp"

extern char** environ;

namespace orvane::installation {
namespace {

namespace fs = std::filesystem;

// An installation process whose output lines (one per progress event) the test reads.
class Child {
 public:
  // The write end of the pipe becomes the program's standard output, and the parent then closes
  // its own copy. With that copy open, reading would never meet the end of the output, even after
  // the program has exited.
  explicit Child(const fs::path& install_dir) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = INSTALL_CHILD_PATH;
    std::string dir = install_dir.string();
    char* argv[] = {program.data(), dir.data(), nullptr};
    // posix_spawn returns its error number instead of setting errno, so 0 means success. Passing
    // environ hands on the variables that the test has just set.
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) throw std::runtime_error("spawn");
    out_ = ::fdopen(fds[0], "r");
  }
  // Kills and reaps a process that nobody has waited for. The test on pid_ matters: wait() leaves
  // -1 there, and kill(-1, ...) would signal every process that the user may signal.
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      (void)wait();
    }
    if (out_ != nullptr) std::fclose(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads up to `count` lines; false when the output ended first.
  bool read_lines(std::size_t count) {
    // fgets takes at most 4095 characters at a time, so a longer output line would count as more
    // than one.
    char buffer[4096];
    for (std::size_t i = 0; i < count; ++i)
      if (std::fgets(buffer, sizeof buffer, out_) == nullptr) return false;
    return true;
  }
  // Call it before wait(), while pid_ still names the process.
  void kill_now() { ::kill(pid_, SIGKILL); }
  // The exit code, or 128 + the signal.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A killed run gives 128 + 9 = 137, which sets it apart from a run that ended by itself with a
    // small exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Besides counting, this empties the pipe until the program closes it. Calling wait() without it
  // could hang once the pipe is full and the program blocks on writing.
  std::size_t read_to_end() {
    std::size_t lines = 0;
    while (read_lines(1)) ++lines;
    return lines;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

// Finds unfinished files at any depth by their suffix. The folder must exist, because the iterator
// throws otherwise.
std::vector<fs::path> leftovers(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".part") || name.ends_with(".tmp")) found.push_back(entry.path());
  }
  return found;
}

std::string pack_content(int i) {
  std::string content(1'500'000 + static_cast<std::size_t>(i) * 1000, '\0');
  // The index shifts each byte, so no two files share their content: at j = 10, file 0 holds 310 %
  // 251 = 59 and file 1 holds 60.
  for (std::size_t j = 0; j < content.size(); ++j)
    content[j] = static_cast<char>((j * 31 + static_cast<std::size_t>(i)) % 251);
  return content;
}

// Kills an installation at ten points spread over its run (the vanilla files, the loader,
// the pack files and their record saves), then lets the next run finish, and checks that
// the installation is whole.
TEST(InstallCrash, EveryKilledRunIsFinishedByTheNext) {
  testing::TempDir dirs;
  testing::FakePackWorld world{FAKE_JAVA_PATH};
  std::vector<testing::FakePackFile> files;
  for (int i = 0; i < 8; ++i) files.push_back(world.cdn_file("mods/m" + std::to_string(i) + ".jar", pack_content(i)));
  files.push_back(world.cdn_file("config/c.toml", "c = 1", "config"));
  world.hub.publish(world.manifest("1.0.0", files));
  std::ofstream(dirs / "settings.json") << world.settings_json();
  ::setenv("ORVANE_SETTINGS", (dirs / "settings.json").c_str(), 1);

  ::setenv("XDG_CONFIG_HOME", (dirs / "reference-data").c_str(), 1);
  // The reference run has a root and a data folder of its own, so nothing it downloads can help
  // the killed runs.
  Child reference(dirs / "reference");
  const std::size_t lines = reference.read_to_end();
  ASSERT_EQ(reference.wait(), 0);
  // With more than ten lines, the ten values of point * lines / 10 are all different. For 37 lines
  // they are 0, 3, 7, 11, 14, 18, 22, 25, 29 and 33.
  ASSERT_GT(lines, 10u);

  for (std::size_t point = 0; point < 10; ++point) {
    SCOPED_TRACE("killed after " + std::to_string(point * lines / 10) + " of " + std::to_string(lines) + " lines");
    const fs::path data = dirs / ("data" + std::to_string(point));
    const fs::path root = dirs / ("game" + std::to_string(point));
    ::setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    {
      Child killed(root);
      // At point 0 nothing is read and the kill follows the start at once.
      killed.read_lines(point * lines / 10);
      killed.kill_now();
      // Shows that the run was really cut short. One that had already finished would give its own
      // exit code here.
      EXPECT_EQ(killed.wait(), 128 + SIGKILL);
    }
    // Same root and same data folder as the killed run, so this one starts from whatever that left
    // behind.
    Child next(root);
    next.read_to_end();
    ASSERT_EQ(next.wait(), 0);

    for (const auto& file : world.mojang.files_for(platform::linux_platform())) {
      const auto digest = common::file_digest_hex(root / file.dest, common::DigestKind::sha1);
      ASSERT_TRUE(digest && *digest == file.sha1)
          << file.dest << " " << (digest ? *digest : digest.error().display()) << " size "
          << (fs::exists(root / file.dest) ? fs::file_size(root / file.dest) : 0) << " want " << file.size;
    }
    for (const auto& file : files) {
      const auto digest = common::file_digest_hex(root / file.path, common::DigestKind::sha256);
      ASSERT_TRUE(digest && *digest == file.sha256) << file.path;
    }
    auto record = install_record::load_install_record(data / "VozudaDezuzud" / "install.json");
    // The first check is that the record could be read, the second that there is one.
    ASSERT_TRUE(record && *record);
    EXPECT_EQ((*record)->modpack_version, "1.0.0");
    EXPECT_TRUE((*record)->launch);
    EXPECT_EQ(leftovers(root), std::vector<fs::path>{});
    EXPECT_EQ(leftovers(data), std::vector<fs::path>{});
  }
}

}  // namespace
}  // namespace orvane::installation
