/*
 * Turns raw memory and processor readings into the profile that is shown as JSON. The probe takes
 * both readings from one query object, derives the MiB figures and the brand, and leaves the tier
 * to a separate function of two plain numbers.
 */
#include "platform/hardware.hpp"

#include "common/text.hpp"

namespace orvane::platform {
namespace {

constexpr std::uint64_t gib = 1ull << 30;

}  // namespace

HardwareTier hardware_tier(std::uint64_t total_bytes, std::uint64_t logical_processors) {
  // Both conditions must hold: 32 GiB with 4 processors fails here and comes out as medium.
  if (total_bytes >= 16 * gib && logical_processors >= 6) return HardwareTier::high;
  if (total_bytes >= 8 * gib && logical_processors >= 4) return HardwareTier::medium;
  return HardwareTier::low;
}

const char* tier_name(HardwareTier tier) {
  switch (tier) {
    case HardwareTier::high:
      return "high";
    case HardwareTier::medium:
      return "medium";
    case HardwareTier::low:
      break;
  }
  return "low";
}

HardwareInfo probe_hardware(const SystemInfo& query) {
  const MemoryStatus memory = query.memory().value_or(MemoryStatus{});
  const auto processors = query.processors();
  HardwareInfo info;
  // A shift by 20 divides by 1 MiB and drops the remainder.
  info.total_ram_mb = memory.total_bytes >> 20;
  info.available_ram_mb = memory.available_bytes >> 20;
  info.cpu_cores = processors.size();
  // The first processor's brand stands for the whole machine; an empty list gives an empty brand
  // and zero cores, hence the low tier.
  info.cpu_brand = processors.empty() ? std::string() : std::string(common::trim_blanks(processors.front().brand));
  info.tier = hardware_tier(memory.total_bytes, info.cpu_cores);
  return info;
}

common::OrderedJson to_json(const HardwareInfo& info) {
  common::OrderedJson json;
  json["total_ram_mb"] = info.total_ram_mb;
  json["available_ram_mb"] = info.available_ram_mb;
  json["cpu_cores"] = info.cpu_cores;
  json["cpu_brand"] = info.cpu_brand;
  json["tier"] = tier_name(info.tier);
  return json;
}

}  // namespace orvane::platform
