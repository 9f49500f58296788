/*
 * Runs a program to its end and collects its standard output, error output and exit code. Two
 * pipes are connected to the child, the launcher closes its copies of the write ends, and both
 * pipes are read together until they end; only then is the child waited for. The call blocks
 * throughout, and the collected text is held in memory without a limit.
 */
#include "platform/program_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "common/files.hpp"

extern char** environ;

namespace orvane::platform {
namespace {

// A pipe whose two ends close with it; both ends close on exec in this process.
struct Pipe {
  std::array<int, 2> fds{-1, -1};
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_end(0);
    close_end(1);
  }
  [[nodiscard]] bool open() { return ::pipe2(fds.data(), O_CLOEXEC) == 0; }
  // Marking the end as -1 makes a second call harmless, so the destructor can run after an early
  // close.
  void close_end(std::size_t end) {
    if (fds[end] >= 0) ::close(fds[end]);
    fds[end] = -1;
  }
};

// Reads both read ends until each reports its end.
void drain(Pipe& out_pipe, Pipe& err_pipe, ProcessOutcome& outcome) {
  // Both pipes are watched at once: reading one to its end first could leave the child blocked on
  // the other once that one is full.
  std::array<pollfd, 2> polled{pollfd{out_pipe.fds[0], POLLIN, 0}, pollfd{err_pipe.fds[0], POLLIN, 0}};
  std::array<std::string*, 2> sinks{&outcome.out, &outcome.err};
  std::array<char, 65536> buffer{};
  int open_ends = 2;
  while (open_ends > 0) {
    // The timeout of -1 waits without limit, so a silent child does not make the loop spin.
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < polled.size(); ++i) {
      // Any event leads to a read, including a hang-up without data, which then returns 0.
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      const ssize_t got = ::read(polled[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // poll ignores negative descriptors, so a finished pipe drops out while the other goes on.
        // The descriptor itself is still closed by its Pipe.
        polled[i].fd = -1;
        --open_ends;
      }
    }
  }
}

}  // namespace

common::Result<ProcessOutcome> run_to_end(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments,
                                          const std::filesystem::path& working_folder) {
  Pipe out_pipe;
  Pipe err_pipe;
  if (!out_pipe.open() || !err_pipe.open()) return common::fail(common::io_error(common::last_system_error(), program));

  posix_spawn_file_actions_t actions;
  if (const int error = ::posix_spawn_file_actions_init(&actions); error != 0)
    return common::fail(common::io_error({error, std::generic_category()}, program));
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out_pipe.fds[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, err_pipe.fds[1], STDERR_FILENO);
  ::posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // posix_spawn wants non-const pointers but does not modify the strings, which the caller keeps
  // alive.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return common::fail(common::io_error({spawned, std::generic_category()}, program));

  // Needed for the reads to end: a pipe reports its end only when no write end is left open, this
  // process's own included.
  out_pipe.close_end(1);
  err_pipe.close_end(1);
  ProcessOutcome outcome;
  // Must come before the wait, since a child blocked on a full pipe would never exit.
  drain(out_pipe, err_pipe, outcome);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return common::fail(common::io_error(common::last_system_error(), program));
  }
  // A child killed by a signal gives 128 plus its number, so SIGSEGV, number 11, gives 139.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace orvane::platform
