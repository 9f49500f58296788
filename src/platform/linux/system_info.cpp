// Memory from /proc/meminfo, processors from /proc/cpuinfo, read afresh at every query.

#include "platform/system_info.hpp"

#include "common/files.hpp"
#include "platform/linux/proc_text.hpp"

namespace orvane::platform {
namespace {

// The file's text; empty when it cannot be read, which the readers take as telling nothing.
std::string text_of(const char* path) {
  auto text = common::read_file(path);
  return text ? std::move(*text) : std::string();
}

class ProcSystemInfo final : public SystemInfo {
 public:
  std::optional<MemoryStatus> memory() const override { return read_meminfo(text_of("/proc/meminfo")); }
  std::vector<Processor> processors() const override { return read_cpuinfo(text_of("/proc/cpuinfo")); }
};

}  // namespace

const SystemInfo& system_info() {
  static const ProcSystemInfo info;
  return info;
}

}  // namespace orvane::platform
