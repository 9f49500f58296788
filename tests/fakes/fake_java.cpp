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
//
// With ORVANE_BRIDGE set ("{port}:{token}") the game also speaks the launcher's bridge on
// 127.0.0.1, beside the steps above, until it exits: it says hello with the token, then
// sends the lines of the file FAKE_JAVA_BRIDGE_SCRIPT in order (a line "#pause {ms}" waits
// that long instead, a line "#at {ms}" until that many milliseconds after the script began,
// a line "#wait {path}" until that file exists; the lines between "#flood {lines a second} {ms}" and "#end" are
// templates, each sent that many times a second for that long, "{n}" in it replaced by the line's number from 1, as
// fast as the launcher reads when it falls behind), and a line {"t":"ping"} every 10 s so that the link stays up. Every
// line the launcher sends is appended to FAKE_JAVA_BRIDGE_RECORD (when set) as it arrives; a watch message is answered
// by sending again the last script line of each watched topic, as a game shows its current state to a window that has
// just opened. The chat window's requests are answered at once on the topic "chat-media", as the game's mod does:
// every picture, map tile and photo is one small picture of its own, avatars are unknown (the window draws initials),
// the reaction set holds "+1" and a cake, and waypoints, reports and shared photos are accepted.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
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

// The game's side of the launcher's bridge, on threads of its own that live until the game
// exits.
class BridgeClient {
 public:
  // False when ORVANE_BRIDGE is absent or malformed, or the launcher cannot be reached.
  bool connect() {
    const char* bridge = std::getenv("ORVANE_BRIDGE");
    if (bridge == nullptr) return false;
    const std::string value = bridge;
    const auto colon = value.find(':');
    if (colon == std::string::npos) return false;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(value.substr(0, colon).c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
    send(nlohmann::json{{"hello", value.substr(colon + 1)}}.dump());
    return true;
  }

  void start() {
    std::thread([this] { receive(); }).detach();
    std::thread([this] { play_script(); }).detach();
    std::thread([this] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        send(R"({"t":"ping"})");
      }
    }).detach();
  }

 private:
  void send(const std::string& line) { send_text(line + "\n"); }

  void send_text(const std::string& text) {
    const std::lock_guard lock(send_mutex_);
    std::size_t sent = 0;
    while (sent < text.size()) {
      const auto n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  void send_topic_line(const std::string& line) {
    remember(line);
    send(line);
  }

  void play_script() {
    const char* script = std::getenv("FAKE_JAVA_BRIDGE_SCRIPT");
    if (script == nullptr) return;
    std::ifstream in(script);
    const auto began = std::chrono::steady_clock::now();
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("#at ", 0) == 0) {
        std::this_thread::sleep_until(began + std::chrono::milliseconds(std::atoll(line.c_str() + 4)));
      } else if (line.rfind("#pause ", 0) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(line.c_str() + 7)));
      } else if (line.rfind("#wait ", 0) == 0) {
        wait_for(line.c_str() + 6);
      } else if (line.rfind("#flood ", 0) == 0) {
        const double per_second = std::atof(line.c_str() + 7);
        const long long milliseconds = std::atoll(line.c_str() + line.rfind(' ') + 1);
        std::vector<std::string> templates;
        for (std::string next; std::getline(in, next) && next != "#end";) templates.push_back(next);
        flood(templates, per_second, milliseconds);
      } else if (!line.empty()) {
        send_topic_line(line);
      }
    }
  }

  // Sends each template `per_second` times a second for `milliseconds`, in chunks of whole
  // lines, on time or as soon as the launcher reads.
  void flood(const std::vector<std::string>& templates, double per_second, long long milliseconds) {
    const auto began = std::chrono::steady_clock::now();
    const auto total = static_cast<std::uint64_t>(per_second * static_cast<double>(milliseconds) / 1000.0);
    std::uint64_t sent = 0;
    std::string chunk;
    const auto line = [&](const std::string& pattern, std::uint64_t n) {
      std::string text = pattern;
      if (const auto at = text.find("{n}"); at != std::string::npos) text.replace(at, 3, std::to_string(n));
      return text;
    };
    while (sent < total) {
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
      const auto due = std::min(total, static_cast<std::uint64_t>(per_second * elapsed.count()));
      if (due <= sent) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const auto until = std::min(due, sent + 1000);
      chunk.clear();
      for (auto n = sent + 1; n <= until; ++n) {
        for (const auto& pattern : templates) chunk.append(line(pattern, n)).push_back('\n');
      }
      send_text(chunk);
      sent = until;
    }
    for (const auto& pattern : templates) remember(line(pattern, total));
  }

  void remember(const std::string& line) {
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_object() && parsed.contains("t") && parsed["t"].is_string()) {
      const std::lock_guard lock(last_mutex_);
      last_[parsed["t"].get<std::string>()] = line;
    }
  }

  void receive() {
    const char* record = std::getenv("FAKE_JAVA_BRIDGE_RECORD");
    std::string pending;
    char chunk[8192];
    for (;;) {
      const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      pending.append(chunk, static_cast<std::size_t>(n));
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (record != nullptr) std::ofstream(record, std::ios::app) << line << "\n" << std::flush;
        answer(line);
      }
    }
  }

  void answer(const std::string& line) {
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_object() && parsed.value("t", "") == "chat") {
      if (auto media = chat_media_answer(parsed); !media.is_null()) send(media.dump());
      return;
    }
    if (!parsed.is_object() || parsed.value("t", "") != "watch" || !parsed["topics"].is_array()) return;
    for (const auto& topic : parsed["topics"]) {
      std::string last;
      {
        const std::lock_guard lock(last_mutex_);
        if (const auto found = last_.find(topic.get<std::string>()); found != last_.end()) last = found->second;
      }
      if (!last.empty()) send(last);
    }
  }

  // The answer to one of the chat window's requests, or null for a message that has none
  // ("open", "send", "react", "openMap").
  static nlohmann::json chat_media_answer(const nlohmann::json& request) {
    // A 24 × 12 map tile (fields and a river) and a 16 × 9 picture.
    static const std::string tile =
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABgAAAAMCAIAAAD3UuoiAAAAXklEQVR42mPImuYHRwk9bm55+yAITRyOcIkzYEpgmkWmQZhm"
        "kW8QmllEGYRHEUnhxYDfNuLDi4Ggs4kMLwZi/E9MeDEQmV4IhhcD8QkPf3gxkJSC8YQXA6lZAVd4AQDHxG8YqvEL6QAAAABJRU5ErkJggg==";
    static const std::string picture =
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAJCAIAAAC0SDtlAAAA+klEQVR42hXLkdaGMAAA0O85x+PxsDMKBtFOeLEzCsMwDMMw7BH+"
        "/uv3l4MhGIMpmAPBEqzBFuzBEZzBFdzBE7zBL0dDNEZTNEeiJVqjLdqjIzqjK7qjJ3rjF5IhGZMpmRPJkqzJluzJkZzJldzJk7zpC9mQjdmUzZls"
        "ydZsy/bsyM7syu7syd78hWIoxmIq5kKxFGuxFXtxFGdxFXfxFG/5QjVUYzVVc6VaqrXaqr06qrO6qrt6qrd+oRmasZmaudEszdpszd4czdlczd08"
        "zdu+wMDIxOzfwsrGzsHJxc3D6wvd0I3d1M2dbunWbuv27ujO7uru7une7g+EHghwnJ63qgAAAABJRU5ErkJggg==";
    // A member as text: a string as it is, anything else as JSON ("100", "-5"), "" when absent.
    const auto member = [&request](const char* name) {
      const auto found = request.find(name);
      if (found == request.end()) return std::string();
      return found->is_string() ? found->get_ref<const std::string&>() : found->dump();
    };
    const auto joined = [&member](std::initializer_list<const char*> keys) {
      std::string key;
      for (const char* name : keys) key += (key.empty() ? "" : ":") + member(name);
      return key;
    };
    const std::string op = member("op");
    nlohmann::json media{{"t", "chat-media"}};
    if (op == "image") {
      media.update({{"kind", "image"}, {"key", member("media")}, {"data", picture}});
    } else if (op == "map") {
      media.update({{"kind", "map"}, {"key", joined({"dim", "x", "z"})}, {"data", tile}});
    } else if (op == "avatar") {
      media.update({{"kind", "avatar"}, {"key", member("uuid")}, {"failed", true}});
    } else if (op == "reactionIcons") {
      media.update({{"kind", "reactions"},
                    {"icons", nlohmann::json::array({nlohmann::json::object({{"item", "orvane:plus_one"}}),
                                                     nlohmann::json::object({{"item", "minecraft:cake"}, {"data", picture}})})}});
    } else if (op == "photos") {
      media.update({{"kind", "photos"}, {"items", nlohmann::json::array({nlohmann::json::object({{"name", "2026-12-18_10.00.00.png"}, {"thumb", picture}})})}});
    } else if (op == "sharePhoto") {
      media.update({{"kind", "shared"}, {"name", member("name")}, {"ok", true}});
    } else if (op == "waypoint") {
      media.update({{"kind", "waypoint"}, {"key", joined({"dim", "x", "y", "z"})}, {"ok", true}});
    } else if (op == "report") {
      media.update({{"kind", "report"}, {"key", member("message")}, {"ok", true}});
    } else {
      return nullptr;
    }
    return media;
  }

  int fd_ = -1;
  std::mutex send_mutex_;
  std::mutex last_mutex_;
  std::map<std::string, std::string> last_;
};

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
  BridgeClient bridge;
  if (bridge.connect()) bridge.start();
  if (const char* hold = std::getenv("FAKE_JAVA_HOLD")) wait_for(hold);
  if (const char* crash = std::getenv("FAKE_JAVA_CRASH")) write_crash_report(crash);
  if (const char* sig = std::getenv("FAKE_JAVA_SIGNAL")) {
    signal(std::atoi(sig), SIG_DFL);
    raise(std::atoi(sig));
  }
  const char* exit_code = std::getenv("FAKE_JAVA_EXIT");
  return exit_code ? std::atoi(exit_code) : 0;
}
