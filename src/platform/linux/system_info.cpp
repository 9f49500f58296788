// Memory from /proc/meminfo, processors from /proc/cpuinfo.

#include <fstream>
#include <sstream>
#include <string>

#include "platform/system_info.hpp"

namespace orvane::platform {
namespace {

// The value in bytes of a "/proc/meminfo" line such as "MemTotal:  16318412 kB".
std::optional<std::uint64_t> meminfo_bytes(const std::string& line, const std::string& key) {
  if (line.rfind(key + ":", 0) != 0) return std::nullopt;
  std::istringstream fields(line.substr(key.size() + 1));
  std::uint64_t value = 0;
  std::string unit;
  if (!(fields >> value)) return std::nullopt;
  fields >> unit;
  return unit == "kB" ? value * 1024 : value;
}

class ProcSystemInfo final : public SystemInfo {
 public:
  std::optional<MemoryStatus> memory() const override {
    std::ifstream meminfo("/proc/meminfo");
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> available;
    for (std::string line; std::getline(meminfo, line);) {
      if (auto v = meminfo_bytes(line, "MemTotal")) total = v;
      if (auto v = meminfo_bytes(line, "MemAvailable")) available = v;
    }
    if (!total || !available) return std::nullopt;
    return MemoryStatus{*total, *available};
  }

  std::vector<Processor> processors() const override {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::vector<Processor> list;
    for (std::string line; std::getline(cpuinfo, line);) {
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
      std::string value = line.substr(colon + 1);
      if (!value.empty() && value.front() == ' ') value.erase(0, 1);
      if (key == "processor") list.emplace_back();
      if (key == "model name" && !list.empty()) list.back().brand = value;
    }
    return list;
  }
};

}  // namespace

const SystemInfo& system_info() {
  static const ProcSystemInfo info;
  return info;
}

}  // namespace orvane::platform
