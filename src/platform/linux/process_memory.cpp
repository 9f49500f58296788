/*
 * Reads a process's resident memory from its /proc status text, giving none when the file cannot
 * be opened or has no such line.
 */
#include <fstream>
#include <string>

#include "common/text.hpp"
#include "platform/process.hpp"

namespace orvane::platform {

std::optional<std::uint64_t> process_working_set_bytes(ProcessId id) {
  std::ifstream status("/proc/" + std::to_string(id) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // "VmRSS:     123456 kB"
    if (!line.starts_with("VmRSS:")) continue;
    // Skips the six characters of "VmRSS:" and the blanks after them.
    const std::string_view value = common::trim_blanks(std::string_view(line).substr(6));
    std::uint64_t kib = 0;
    std::size_t digits = 0;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') {
      kib = kib * 10 + static_cast<std::uint64_t>(value[digits] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    // The kernel's kB are units of 1024 bytes, so 123456 kB gives 126418944.
    return kib * 1024;
  }
  return std::nullopt;
}

}  // namespace orvane::platform
