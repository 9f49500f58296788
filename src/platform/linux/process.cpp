// Process control on Linux: posix_spawn (no shell, no fork of the launcher's threads),
// waitpid(WNOHANG) for the child, /proc/<pid>/exe for the executables.

#include "platform/process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

// The spawn's attributes and file actions, released whatever happens.
struct SpawnSetup {
  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
  int failed_step = 0;

  SpawnSetup() {
    // Both objects must be initialised before use and destroyed once, which is why the type cannot
    // be copied.
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child starts with no blocked signal and every disposition at its default (the
  // launcher ignores SIGPIPE), in a new session, in the game folder, with only the three
  // standard descriptors inherited.
  int prepare(const fs::path& folder) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // The flags make the mask and default-signal sets count; without them posix_spawn ignores both
    // attributes.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID;
    if (int error = posix_spawnattr_setflags(&attributes, flags)) return error;
    if (int error = posix_spawnattr_setsigmask(&attributes, &none)) return error;
    if (int error = posix_spawnattr_setsigdefault(&attributes, &all)) return error;
    // The folder change happens in the child before it executes the program, so the launcher's own
    // working folder, shared by its threads, stays as it is. A relative program path is resolved
    // from the new folder.
    if (int error = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str())) return error;
    // Closing from 3 upwards also covers descriptors that were opened without the close-on-exec
    // flag.
    return posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  }
};

// Builds the null-terminated pointer array that posix_spawn takes. The pointers lead into `texts`,
// so that vector must outlive the array and must not be changed meanwhile.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  list.reserve(texts.size() + 1);
  for (auto& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// Gives none when the link cannot be read, for instance because the process has ended or belongs
// to another user.
std::optional<fs::path> read_exe_link(const fs::path& link) {
  std::error_code error;
  fs::path target = fs::read_symlink(link, error);
  if (error || target.empty()) return std::nullopt;
  return target;
}

class LinuxProcessControl final : public ProcessControl {
 public:
  common::Result<ProcessId> spawn(const ProcessStart& start) override {
    SpawnSetup setup;
    if (int error = setup.prepare(start.working_folder))
      return common::fail(common::CommandError::io(std::generic_category().message(error)));
    // The program's path comes first as argv[0]; the caller's arguments follow it.
    std::vector<std::string> argv{start.program.string()};
    argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
    // The child gets exactly this environment; nothing is added from the launcher's own.
    std::vector<std::string> envp = start.environment;
    auto argv_pointers = pointers(argv);
    auto envp_pointers = pointers(envp);
    pid_t child = 0;
    const int error = posix_spawn(&child, start.program.c_str(), &setup.actions, &setup.attributes,
                                  argv_pointers.data(), envp_pointers.data());
    if (error != 0) {
      return common::fail(
          common::CommandError::io(std::generic_category().message(error) + ": " + start.program.string()));
    }
    // The child is not waited for here. It must be polled until it ends, or it stays as a zombie
    // while the launcher runs.
    return static_cast<ProcessId>(child);
  }

  // Asks about the child without blocking. The poll that reports the end also reaps the child, so
  // its exit code must be kept: a later poll finds no such child and answers unknown.
  ChildPoll poll_child(ProcessId child) override {
    int status = 0;
    pid_t answered = 0;
    do {
      answered = waitpid(static_cast<pid_t>(child), &status, WNOHANG);
    } while (answered < 0 && errno == EINTR);
    // With WNOHANG, 0 means that the child exists but has not changed state.
    if (answered == 0) return {ChildPoll::State::running, 0};
    if (answered < 0) return {ChildPoll::State::unknown, 0};
    if (WIFEXITED(status)) return {ChildPoll::State::ended, WEXITSTATUS(status)};
    // Follows the shell's convention for a death by signal: SIGKILL, number 9, gives 137.
    if (WIFSIGNALED(status)) return {ChildPoll::State::ended, 128 + WTERMSIG(status)};
    return {ChildPoll::State::unknown, 0};
  }

  std::optional<fs::path> executable_of(ProcessId id) const override {
    return read_exe_link(fs::path("/proc") / std::to_string(id) / "exe");
  }

  // Takes a snapshot of the processes whose executable can be read. Processes may start or end
  // during the walk, so an entry can already be out of date when the caller looks at it.
  std::vector<ProcessEntry> processes() const override {
    std::vector<ProcessEntry> found;
    std::error_code error;
    // The error-code forms keep the walk from throwing; an error ends it and the entries found so
    // far are returned.
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      ProcessId id = 0;
      const auto [rest, parsed] = std::from_chars(name.data(), name.data() + name.size(), id);
      // The whole name must be a number: "1234" is a process, while "self" and "12ab" are skipped.
      if (parsed != std::errc() || rest != name.data() + name.size()) continue;
      if (auto exe = read_exe_link(it->path() / "exe")) found.push_back({id, std::move(*exe)});
    }
    return found;
  }
};

}  // namespace

// Turns an executable's path into a text that can be compared, so that different spellings of one
// folder agree. Without symbolic links, /opt/game/../game/bin/java gives /opt/game/bin.
std::optional<std::string> executable_folder_key(const fs::path& executable) {
  // A bare file name has no folder, and the root is its own parent, so neither gives a key.
  if (!executable.has_parent_path() || executable == executable.root_path()) return std::nullopt;
  const fs::path folder = executable.parent_path();
  std::error_code error;
  // Symbolic links are resolved in the part of the path that exists. If that fails, the folder is
  // only tidied as text.
  const fs::path resolved = fs::weakly_canonical(folder, error);
  return (error ? folder : resolved).lexically_normal().string();
}

ProcessControl& system_process_control() {
  static LinuxProcessControl control;
  return control;
}

}  // namespace orvane::platform
