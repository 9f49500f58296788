/*
 * Tests the parsers for the text of /proc/meminfo and /proc/cpuinfo without touching the real
 * files. The tables cover each parser alone; the last test feeds both into probe_hardware through
 * a SystemInfo, to show what a profile looks like when a text lacks a field.
 */
#include "platform/linux/proc_text.hpp"

#include <gtest/gtest.h>

#include "platform/hardware.hpp"

namespace orvane::platform {
namespace {

// The kernel's kB means 1024 bytes, so expected values are written as the file's number times
// this.
constexpr std::uint64_t kib = 1024;

// The start of a real /proc/meminfo, values in kB.
constexpr std::string_view meminfo = R"(MemTotal:       16318412 kB
MemFree:         1203456 kB
MemAvailable:    9876544 kB
Buffers:          345678 kB
)";

TEST(ProcMeminfo, ReadsTotalAndAvailableOrNothing) {
  struct Case {
    const char* name;
    std::string_view text;
    std::optional<MemoryStatus> memory;
  };
  // Both fields must be present and valid, otherwise nothing is returned, not even the one that
  // was read. Without a unit the number counts as bytes. The overflow case is 2^54 kB: times 1024
  // that is 2^64, one more than 64 bits can hold.
  const Case cases[] = {
      {"as the kernel writes it", meminfo, MemoryStatus{16318412 * kib, 9876544 * kib}},
      {"tabs, no blank, other order, no final line feed", "MemAvailable:\t\t9876544 kB\nMemTotal:16318412 kB",
       MemoryStatus{16318412 * kib, 9876544 * kib}},
      {"without a unit", "MemTotal: 4096\nMemAvailable: 1024\n", MemoryStatus{4096, 1024}},
      {"without MemAvailable (kernels before 3.14)", "MemTotal:       16318412 kB\nMemFree:  1203456 kB\n",
       std::nullopt},
      {"without MemTotal", "MemAvailable:    9876544 kB\n", std::nullopt},
      {"empty", "", std::nullopt},
      {"a negative value", "MemTotal: -5 kB\nMemAvailable: 1 kB\n", std::nullopt},
      {"no number", "MemTotal: kB\nMemAvailable: 1 kB\n", std::nullopt},
      {"kB overflowing 64 bits", "MemTotal: 18014398509481984 kB\nMemAvailable: 1 kB\n", std::nullopt},
      {"a longer key with the same start", "MemTotalX: 5 kB\nMemAvailable: 1 kB\n", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto memory = read_meminfo(c.text);
    // Must stop the test on a mismatch, since the lines below dereference both optionals.
    ASSERT_EQ(memory.has_value(), c.memory.has_value()) << c.name;
    if (!memory) continue;
    EXPECT_EQ(memory->total_bytes, c.memory->total_bytes) << c.name;
    EXPECT_EQ(memory->available_bytes, c.memory->available_bytes) << c.name;
  }
}

std::vector<std::string> brands(std::string_view cpuinfo) {
  std::vector<std::string> list;
  for (const auto& processor : read_cpuinfo(cpuinfo)) list.push_back(processor.brand);
  return list;
}

TEST(ProcCpuinfo, OneProcessorPerBlockWithItsModelName) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::string> brands;
  };
  // A processor starts at each "processor" line, not at a blank line, so blocks run together still
  // count separately. A model name belongs to the processor above it and is dropped if there is
  // none. The name runs from the first colon to the end of the line, which keeps "A: B" whole; the
  // space the kernel puts after the colon is removed, while tabs and trailing blanks stay.
  const Case cases[] = {
      {"as the kernel writes it",
       "processor\t: 0\nvendor_id\t: Orvane\nmodel name\t: Orvane CPU 9000\nflags\t\t: fpu sse\n\n"
       "processor\t: 1\nvendor_id\t: Orvane\nmodel name\t: Orvane CPU 9000\n\n",
       {"Orvane CPU 9000", "Orvane CPU 9000"}},
      {"without model name (kept blank)", "processor\t: 0\nBogoMIPS\t: 48.00\n\nprocessor\t: 1\n", {"", ""}},
      {"odd blanks are kept for the caller to trim",
       "processor:0\nmodel name :\t Orvane  CPU \t\nprocessor   \t: 1\nmodel name:X\n",
       {"\t Orvane  CPU \t", "X"}},
      {"a model name before any processor", "model name\t: stray\nprocessor\t: 0\n", {""}},
      {"a colon in the brand", "processor\t: 0\nmodel name\t: A: B\n", {"A: B"}},
      {"lines without a colon", "processor\nmodel name Orvane\n:\n", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(brands(c.text), c.brands) << c.name;
}

// The hardware profile over texts that lack what the readers look for: a memory query that
// tells nothing gives zeros and the tier low, a processor without model name a blank brand.
TEST(ProcTexts, AProfileOverIncompleteTextsFollowsTheFailureRules) {
  // Keeps views and not copies, so the texts must outlive the object; here they are literals and a
  // constant.
  class Texts final : public SystemInfo {
   public:
    Texts(std::string_view meminfo_text, std::string_view cpuinfo_text)
        : meminfo_(meminfo_text), cpuinfo_(cpuinfo_text) {}
    std::optional<MemoryStatus> memory() const override { return read_meminfo(meminfo_); }
    std::vector<Processor> processors() const override { return read_cpuinfo(cpuinfo_); }

   private:
    std::string_view meminfo_;
    std::string_view cpuinfo_;
  };
  // MemTotal is given, but without MemAvailable the whole memory reading fails, so the total is 0
  // as well. The tier falls to low in spite of 32 GiB and four processors, which are still
  // counted.
  const auto old_kernel = platform::probe_hardware(
      Texts("MemTotal: 33554432 kB\n", "processor\t: 0\nprocessor\t: 1\nprocessor\t: 2\nprocessor\t: 3\n"));
  EXPECT_EQ(old_kernel.total_ram_mb, 0u);
  EXPECT_EQ(old_kernel.available_ram_mb, 0u);
  EXPECT_EQ(old_kernel.cpu_cores, 4u);
  EXPECT_EQ(old_kernel.cpu_brand, "");
  EXPECT_EQ(old_kernel.tier, platform::HardwareTier::low);

  // 16318412 kB divided by 1024 is 15935.9, rounded down to 15935. The blanks around the brand
  // pass through the parser and are trimmed by probe_hardware.
  const auto padded = platform::probe_hardware(Texts(meminfo, "processor\t: 0\nmodel name\t:   Orvane CPU 9000  \n"));
  EXPECT_EQ(padded.total_ram_mb, 15935u);
  EXPECT_EQ(padded.cpu_brand, "Orvane CPU 9000");
}

}  // namespace
}  // namespace orvane::platform
