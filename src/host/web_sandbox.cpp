#include "host/web_sandbox.hpp"

#include <webkit2/webkit2.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/text.hpp"
#include "host/gobject.hpp"

namespace orvane::host {
namespace {

std::atomic<bool> sandbox_asked{false};
std::atomic<bool> sandbox_confirmed{false};

void say_unsandboxed(const std::string& reason) {
  std::fprintf(stderr, "bac à sable des pages impossible (%s) : les pages tournent sans lui\n", reason.c_str());
  std::fflush(stderr);
}

// The text of a small /proc file; empty when it cannot be read (the process ended meanwhile).
std::string read_whole(const std::filesystem::path& file) {
  gchar* text = nullptr;
  gsize length = 0;
  if (g_file_get_contents(file.c_str(), &text, &length, nullptr) == FALSE) return {};
  std::string copy(text, length);
  g_free(text);
  return copy;
}

// The parent of a process from /proc/<pid>/stat: the field after the state, which follows the
// last ')' (the command name in parentheses may hold anything).
pid_t parent_of(const std::string& stat) {
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  pid_t parent = -1;
  char state = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

struct WebProcessCount {
  int sandboxed = 0;
  int bare = 0;
};

// The launcher's direct children that carry a web process: bubblewrap's own process when the
// sandbox holds (its arguments end with the web process program), the web process itself
// when it does not.
WebProcessCount count_web_processes() {
  WebProcessCount count;
  const pid_t self = ::getpid();
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (parent_of(read_whole(it->path() / "stat")) != self) continue;
    const std::string arguments = read_whole(it->path() / "cmdline");
    if (arguments.find("/WebKitWebProcess") == std::string::npos) continue;
    std::error_code link_error;
    const auto program = std::filesystem::read_symlink(it->path() / "exe", link_error);
    if (!link_error && program.filename() == "bwrap") {
      ++count.sandboxed;
    } else {
      ++count.bare;
    }
  }
  return count;
}

}  // namespace

common::Expected<void, std::string> probe_web_sandbox(const char* bwrap) {
  const gchar* argv[] = {bwrap,   "--unshare-pid", "--unshare-net", "--unshare-uts", "--ro-bind", "/",    "/",
                         "--dev", "/dev",          "--proc",        "/proc",         "--",        "true", nullptr};
  gchar* output = nullptr;
  gint status = 0;
  Error error;
  const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                                    nullptr, nullptr, &output, &status, error.out());
  const std::string said = output == nullptr ? std::string() : std::string(common::trim_blanks(output));
  g_free(output);
  if (ran == FALSE) return common::Unexpected(error.message());
  if (Error exit; g_spawn_check_wait_status(status, exit.out()) == FALSE) {
    return common::Unexpected(said.empty() ? exit.message() : said);
  }
  return {};
}

void enable_web_sandbox(WebKitWebContext* context) {
  auto usable = probe_web_sandbox();
  if (!usable) {
    say_unsandboxed(usable.error());
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  sandbox_asked = true;
}

void confirm_web_sandbox() {
  if (!sandbox_asked || sandbox_confirmed.exchange(true)) return;
  if (count_web_processes().bare > 0) say_unsandboxed("WebKit a lancé ses processus de pages hors de bubblewrap");
}

}  // namespace orvane::host
