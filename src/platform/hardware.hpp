#pragma once
// The hardware profile: memory, processors and the tier that decides which optimisation
// rules apply. Measured afresh at every request.

#include <cstdint>
#include <string>

#include "common/json_read.hpp"
#include "platform/system_info.hpp"

namespace orvane::platform {

enum class HardwareTier { low, medium, high };

struct HardwareInfo {
  std::uint64_t total_ram_mb = 0;
  std::uint64_t available_ram_mb = 0;
  std::uint64_t cpu_cores = 0;
  std::string cpu_brand;
  HardwareTier tier = HardwareTier::low;
};

// high: at least 16 GiB and 6 logical processors; medium: at least 8 GiB and 4; else low.
// Decided on the byte count, not on the rounded MiB.
[[nodiscard]] HardwareTier hardware_tier(std::uint64_t total_bytes, std::uint64_t logical_processors);
[[nodiscard]] const char* tier_name(HardwareTier tier);

// Reads the profile from a query; never fails (a failed memory query gives zeros).
[[nodiscard]] HardwareInfo probe_hardware(const SystemInfo& query = system_info());

// {total_ram_mb, available_ram_mb, cpu_cores, cpu_brand, tier}, in this order.
[[nodiscard]] common::OrderedJson to_json(const HardwareInfo& info);

}  // namespace orvane::platform
