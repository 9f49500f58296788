/*
 * Tests how memory size and processor count become a hardware tier, and how a probed profile is
 * written as JSON. A fake SystemInfo supplies fixed values, except in the last test, which asks
 * the real machine.
 */
#include "platform/hardware.hpp"

#include <gtest/gtest.h>

#include "common/json_write.hpp"

namespace orvane::platform {
namespace {

class FixedSystemInfo final : public platform::SystemInfo {
 public:
  FixedSystemInfo(std::optional<platform::MemoryStatus> memory, std::vector<platform::Processor> processors)
      : memory_(memory), processors_(std::move(processors)) {}
  std::optional<platform::MemoryStatus> memory() const override { return memory_; }
  std::vector<platform::Processor> processors() const override { return processors_; }

 private:
  std::optional<platform::MemoryStatus> memory_;
  std::vector<platform::Processor> processors_;
};

constexpr std::uint64_t gib = 1ull << 30;

TEST(HardwareTier, DecidedOnBytesAndLogicalProcessors) {
  struct Case {
    std::uint64_t bytes;
    std::uint64_t cpus;
    HardwareTier tier;
  };
  // Both values must reach a tier's bounds: 32 GiB with 2 processors is still low. The comparison
  // is on exact bytes, so one byte under 16 GiB drops to medium, as do 16297 MiB, 87 short of
  // 16384.
  const Case cases[] = {
      {16 * gib, 6, HardwareTier::high},
      {16 * gib - 1, 6, HardwareTier::medium},
      {16297ull << 20, 8, HardwareTier::medium},  // 16 GiB installed, slightly less reported
      {32 * gib, 4, HardwareTier::medium},
      {32 * gib, 2, HardwareTier::low},
      {8 * gib, 4, HardwareTier::medium},
      {8 * gib, 3, HardwareTier::low},
      {0, 0, HardwareTier::low},
  };
  for (const auto& c : cases) EXPECT_EQ(hardware_tier(c.bytes, c.cpus), c.tier) << c.bytes << " " << c.cpus;
}

TEST(HardwareProfile, WrittenInOrderWithRoundedDownMegabytesAndTrimmedBrand) {
  // The total is one byte short of 16298 MiB and must be written as 16297; the 5 bytes above 3 GiB
  // vanish the same way, leaving 3072.
  const FixedSystemInfo machine(platform::MemoryStatus{17'089'691'647, 3 * gib + 5},
                                std::vector<platform::Processor>(8, {"  Orvane CPU 9000 \t"}));
  EXPECT_EQ(
      common::write_compact(to_json(probe_hardware(machine))),
      R"({"total_ram_mb":16297,"available_ram_mb":3072,"cpu_cores":8,"cpu_brand":"Orvane CPU 9000","tier":"medium"})");

  // A failed memory query and an empty processor list still give a full profile of zeros, not an
  // error.
  const FixedSystemInfo broken(std::nullopt, {});
  EXPECT_EQ(common::write_compact(to_json(probe_hardware(broken))),
            R"({"total_ram_mb":0,"available_ram_mb":0,"cpu_cores":0,"cpu_brand":"","tier":"low"})");
}

TEST(HardwareProfile, ThisMachineAnswers) {
  // Real values vary, so just the relations that hold on any working machine are checked.
  const auto info = probe_hardware();
  EXPECT_GT(info.total_ram_mb, 0u);
  EXPECT_GT(info.cpu_cores, 0u);
  EXPECT_LE(info.available_ram_mb, info.total_ram_mb);
}

}  // namespace
}  // namespace orvane::platform
