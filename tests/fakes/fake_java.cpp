// Stands in for the runtime's Java executable in tests. It writes how it was started
// (arguments, working folder, environment) as JSON lines to the file named by
// FAKE_JAVA_RECORD, then plays the loader installer or the game.
//
// Started as "-jar {folder}/neoforge-{v}-installer.jar --installClient {root}" it plays the
// loader installer: prints FAKE_JAVA_INSTALLER_LINES lines (default 3) "ligne {i}" with CR LF
// ends on its standard output and one line on its standard error, writes the loader's
// profile versions/neoforge-{v}/neoforge-{v}.json below {root} unless FAKE_JAVA_NO_PROFILE is
// set, and exits with the code in FAKE_JAVA_INSTALLER_EXIT (0 when unset). None of the game's
// variables below applies to the installer, so one environment can drive an installation and
// then the game it installed.
//
// Otherwise it plays the game, and exits with the code in FAKE_JAVA_EXIT (0 when unset):
// - FAKE_JAVA_DUMP: a file that receives, through a temporary file and a rename, one JSON
//   object {argv, cwd, env (the ORVANE_* variables only), pid, sid, fds (open descriptors
//   above 2), blocked (whether any signal is blocked), sigpipe_ignored};
// - FAKE_JAVA_HOLD: a file whose appearance the game waits for before it goes on;
// - FAKE_JAVA_CRASH: text written to "crash-reports/crash-fake-client.txt" of the working
//   folder, after FAKE_JAVA_CRASH_DELAY_MS milliseconds (0 when unset);
// - FAKE_JAVA_SIGNAL: a signal number the game ends with, in place of the exit code;
// - FAKE_JAVA_LOGS: any value makes the game write, in the working folder, "logs/latest.log"
//   holding its command line as the game logs it ("[--username, ..., --accessToken, ...]")
//   and the value of FAKE_JAVA_LOGS on a line of its own, and "logs/debug.log" holding
//   FAKE_JAVA_DEBUG_LOG (empty when unset);
// - FAKE_JAVA_SESSION_STATS: text written to "vozudadezuzud/session-stats.json", and
//   FAKE_JAVA_OPTIONS: text written to "options.txt", both in the working folder;
// - FAKE_JAVA_HOLD_MB: MiB of memory the game fills and holds until it ends.
// The files are written at the start, before FAKE_JAVA_HOLD is waited for.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The start as JSON members: "argv":[...],"cwd":...,"env":{...} with the variables whose
// names start with `prefix`.
std::string start_members(int argc, char** argv, const std::string& prefix) {
  std::string text = "\"argv\":[";
  for (int i = 0; i < argc; ++i) text += (i ? "," : "") + json_string(argv[i]);
  text += "],\"cwd\":" + json_string(std::filesystem::current_path().string()) + ",\"env\":{";
  bool first = true;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string pair = *entry;
    const auto equals = pair.find('=');
    if (equals == std::string::npos || pair.rfind(prefix, 0) != 0) continue;
    text += (first ? "" : ",") + json_string(pair.substr(0, equals)) + ":" + json_string(pair.substr(equals + 1));
    first = false;
  }
  return text + "}";
}

void write_record(const char* record_path, int argc, char** argv) {
  std::ofstream out(record_path, std::ios::app);
  out << "{" + start_members(argc, argv, "") + "}\n";
}

std::string open_descriptors() {
  std::string list;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name == "0" || name == "1" || name == "2") continue;
    // The listing's own descriptor is open while it runs; it is not inherited.
    std::error_code link_error;
    if (std::filesystem::read_symlink(it->path(), link_error).string().rfind("/proc/", 0) == 0) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

void write_dump(const std::string& path, int argc, char** argv) {
  std::string text = "{" + start_members(argc, argv, "ORVANE_");
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  bool any_blocked = false;
  for (int sig = 1; sig < NSIG; ++sig) any_blocked = any_blocked || sigismember(&blocked, sig) == 1;
  struct sigaction pipe_action {};
  sigaction(SIGPIPE, nullptr, &pipe_action);
  const bool pipe_ignored = pipe_action.sa_handler == SIG_IGN;
  text += ",\"pid\":" + std::to_string(getpid()) + ",\"sid\":" + std::to_string(getsid(0)) + ",\"fds\":[" +
          open_descriptors() + "],\"blocked\":" + (any_blocked ? "true" : "false") +
          ",\"sigpipe_ignored\":" + (pipe_ignored ? "true" : "false") + "}";
  const std::string temporary = path + ".tmp";
  std::ofstream(temporary) << text;
  std::filesystem::rename(temporary, path);
}

void wait_for(const char* path) {
  while (!std::filesystem::exists(path)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void write_crash_report(const char* text) {
  if (const char* delay = std::getenv("FAKE_JAVA_CRASH_DELAY_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
  std::filesystem::create_directories("crash-reports");
  std::ofstream("crash-reports/crash-fake-client.txt") << text;
}

void write_text(const std::filesystem::path& path, std::string_view text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The game's arguments as its launch log shows them.
std::string logged_arguments(int argc, char** argv) {
  std::string line = "[";
  for (int i = 1; i < argc; ++i) line += std::string(i > 1 ? ", " : "") + argv[i];
  return line + "]";
}

void write_game_files(int argc, char** argv) {
  if (const char* extra = std::getenv("FAKE_JAVA_LOGS")) {
    write_text("logs/latest.log", "[main/INFO]: Launching with " + logged_arguments(argc, argv) + "\n" + extra + "\n");
    const char* debug = std::getenv("FAKE_JAVA_DEBUG_LOG");
    write_text("logs/debug.log", debug != nullptr ? debug : "");
  }
  if (const char* stats = std::getenv("FAKE_JAVA_SESSION_STATS")) write_text("vozudadezuzud/session-stats.json", stats);
  if (const char* options = std::getenv("FAKE_JAVA_OPTIONS")) write_text("options.txt", options);
}

// Memory filled (so that it counts as resident) and held while the game runs.
std::vector<char> hold_memory() {
  const char* megabytes = std::getenv("FAKE_JAVA_HOLD_MB");
  if (megabytes == nullptr) return {};
  return std::vector<char>(static_cast<std::size_t>(std::atoi(megabytes)) << 20U, '\x01');
}

// The {v} of an installer jar's path ".../neoforge-{v}-installer.jar"; empty for any other.
std::string installer_version(const std::string& jar) {
  const std::string name = std::filesystem::path(jar).filename().string();
  const std::string prefix = "neoforge-";
  const std::string suffix = "-installer.jar";
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) return {};
  return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
}

void play_installer(const std::string& version, const std::filesystem::path& root) {
  const char* lines = std::getenv("FAKE_JAVA_INSTALLER_LINES");
  const int count = lines ? std::atoi(lines) : 3;
  for (int i = 1; i <= count; ++i) std::printf("ligne %d\r\n", i);
  std::fflush(stdout);
  std::fprintf(stderr, "installer warning\n");
  if (std::getenv("FAKE_JAVA_NO_PROFILE") != nullptr) return;
  const std::string id = "neoforge-" + version;
  std::filesystem::create_directories(root / "versions" / id);
  std::ofstream(root / "versions" / id / (id + ".json")) << R"({"id":")" << id << R"(","inheritsFrom":"1.21.1"})";
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* record = std::getenv("FAKE_JAVA_RECORD")) write_record(record, argc, argv);
  if (argc == 5 && std::string(argv[1]) == "-jar" && std::string(argv[3]) == "--installClient") {
    if (const std::string version = installer_version(argv[2]); !version.empty()) {
      play_installer(version, argv[4]);
      const char* exit_code = std::getenv("FAKE_JAVA_INSTALLER_EXIT");
      return exit_code ? std::atoi(exit_code) : 0;
    }
  }
  if (const char* dump = std::getenv("FAKE_JAVA_DUMP")) write_dump(dump, argc, argv);
  write_game_files(argc, argv);
  const std::vector<char> held = hold_memory();
  if (const char* hold = std::getenv("FAKE_JAVA_HOLD")) wait_for(hold);
  if (const char* crash = std::getenv("FAKE_JAVA_CRASH")) write_crash_report(crash);
  if (const char* sig = std::getenv("FAKE_JAVA_SIGNAL")) {
    signal(std::atoi(sig), SIG_DFL);
    raise(std::atoi(sig));
  }
  const char* exit_code = std::getenv("FAKE_JAVA_EXIT");
  return exit_code ? std::atoi(exit_code) : 0;
}
