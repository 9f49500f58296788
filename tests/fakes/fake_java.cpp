// Stands in for the runtime's Java executable in tests. It writes how it was started
// (arguments, working folder, environment) as JSON lines to the file named by
// FAKE_JAVA_RECORD, then exits with the code in FAKE_JAVA_EXIT (0 when unset).
//
// Started as "-jar {folder}/neoforge-{v}-installer.jar --installClient {root}" it plays the
// loader installer: prints FAKE_JAVA_INSTALLER_LINES lines (default 3) "ligne {i}" with CR LF
// ends on its standard output and one line on its standard error, then writes the loader's
// profile versions/neoforge-{v}/neoforge-{v}.json below {root} unless FAKE_JAVA_NO_PROFILE is
// set.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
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

void write_record(const char* record_path, int argc, char** argv) {
  std::ofstream out(record_path, std::ios::app);
  std::string line = "{\"argv\":[";
  for (int i = 0; i < argc; ++i) line += (i ? "," : "") + json_string(argv[i]);
  line += "],\"cwd\":" + json_string(std::filesystem::current_path().string()) + ",\"env\":{";
  bool first = true;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string pair = *entry;
    const auto equals = pair.find('=');
    if (equals == std::string::npos) continue;
    line += (first ? "" : ",") + json_string(pair.substr(0, equals)) + ":" + json_string(pair.substr(equals + 1));
    first = false;
  }
  line += "}}\n";
  out << line;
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
    if (const std::string version = installer_version(argv[2]); !version.empty()) play_installer(version, argv[4]);
  }
  const char* exit_code = std::getenv("FAKE_JAVA_EXIT");
  return exit_code ? std::atoi(exit_code) : 0;
}
