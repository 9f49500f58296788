#pragma once
// The system-information query: memory totals and the processor list. Each query reads
// the system afresh; nothing is cached between calls.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {

struct MemoryStatus {
  std::uint64_t total_bytes = 0;
  std::uint64_t available_bytes = 0;
};

struct Processor {
  std::string brand;  // as the system reports it, untrimmed
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // Total and available physical memory; none when the system does not tell.
  [[nodiscard]] virtual std::optional<MemoryStatus> memory() const = 0;
  // One entry per logical processor, in the system's order.
  [[nodiscard]] virtual std::vector<Processor> processors() const = 0;
};

// The running machine's query.
[[nodiscard]] const SystemInfo& system_info();

}  // namespace orvane::platform
