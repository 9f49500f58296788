// Stands in for the runtime's Java executable in tests. It writes how it was started
// (arguments, working folder, environment) as JSON lines to the file named by
// FAKE_JAVA_RECORD, then exits with the code in FAKE_JAVA_EXIT (0 when unset).
// Later roles (installer, game) are chosen by further FAKE_JAVA_* variables.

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

}  // namespace

int main(int argc, char** argv) {
  if (const char* record = std::getenv("FAKE_JAVA_RECORD")) write_record(record, argc, argv);
  const char* exit_code = std::getenv("FAKE_JAVA_EXIT");
  return exit_code ? std::atoi(exit_code) : 0;
}
