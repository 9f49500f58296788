/*
 * Opens a folder in the desktop's file manager by running a helper program and waiting for it to
 * exit. The call blocks until then; exit code 0 is success, and otherwise the helper's own error
 * output becomes the message. One opener can be built on a chosen program, while the shared one
 * uses the system's gio.
 */
#include "platform/opener.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "common/files.hpp"

extern char** environ;

namespace orvane::platform {
namespace {

// Runs "{program} open -- {folder}" with its error output in an anonymous file rather than a
// pipe: the file manager it starts inherits the descriptor, and must not keep this thread
// waiting.
class GioOpener final : public FolderOpener {
 public:
  explicit GioOpener(std::filesystem::path program) : program_(std::move(program)) {}

  [[nodiscard]] common::Status open_folder(const std::filesystem::path& folder) const override {
    // O_TMPFILE creates a file without a name, so nothing is left to delete. Should this fail, the
    // launch goes on with the launcher's own error output and no text is captured.
    const int errors = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The duplicate on descriptor 2 does not carry the close-on-exec flag, so it survives into the
    // program while the original closes.
    if (errors >= 0) ::posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    std::string program = program_.string();
    std::string verb = "open";
    // Whatever the folder's name, it is never read as an option.
    std::string options_end = "--";
    std::string target = folder.string();
    // These pointers refer to the local strings, which must stay alive and unchanged until the
    // spawn returns.
    std::array<char*, 5> argv{program.data(), verb.data(), options_end.data(), target.data(), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly, so errno is not consulted.
    if (spawned != 0) {
      if (errors >= 0) ::close(errors);
      return common::fail(common::io_error({spawned, std::generic_category()}, program_));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::string text;
    if (errors >= 0) {
      std::array<char, 4096> buffer{};
      // The child shares this file's offset and has moved it by writing, so the read names offset
      // 0 explicitly. Only the first 4096 bytes are kept.
      const ssize_t got = ::pread(errors, buffer.data(), buffer.size(), 0);
      if (got > 0) text.assign(buffer.data(), static_cast<std::size_t>(got));
      ::close(errors);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return common::fail_message(text.empty() ? "impossible d'ouvrir " + target : text);
  }

 private:
  std::filesystem::path program_;
};

}  // namespace

std::unique_ptr<FolderOpener> program_folder_opener(std::filesystem::path program) {
  return std::make_unique<GioOpener>(std::move(program));
}

const FolderOpener& desktop_opener() {
  static const GioOpener opener("/usr/bin/gio");
  return opener;
}

}  // namespace orvane::platform
