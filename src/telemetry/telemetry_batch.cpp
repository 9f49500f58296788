/*
 * Reduces measured figures to coarse buckets and assembles them with the events and the session
 * record into one JSON text. The memory bucket is computed once and used at the top level, in `hw`
 * and in `perf`, so the three cannot disagree. The hardware and session parts are present only
 * when the input asks for them or holds them.
 */
#include "telemetry/telemetry_batch.hpp"

#include <array>

#include "common/json_write.hpp"

namespace orvane::telemetry {
namespace {

// The steps must be ascending, since the last one that fits wins. A value below the first step
// still gives the first step.
template <std::size_t N>
std::uint32_t largest_not_above(const std::array<std::uint32_t, N>& steps, std::uint64_t value) {
  std::uint32_t chosen = steps.front();
  for (const auto step : steps)
    if (step <= value) chosen = step;
  return chosen;
}

}  // namespace

std::uint32_t ram_bucket(std::uint64_t total_ram_mb) {
  // The remainder is tested after the division, so a huge input cannot overflow as adding 512
  // beforehand could. 15872 MB is 15 GiB and 512 MB, rounds to 16 and stays 16; 15800 MB leaves
  // 440, stays at 15 and falls to 12.
  const std::uint64_t gib = total_ram_mb / 1024 + (total_ram_mb % 1024 >= 512 ? 1 : 0);
  constexpr std::array<std::uint32_t, 12> steps{2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128};
  return largest_not_above(steps, gib);
}

std::uint32_t core_bucket(std::uint64_t logical_processors) {
  // A count between two steps goes down: 20 processors are reported as 16.
  constexpr std::array<std::uint32_t, 10> steps{1, 2, 4, 6, 8, 12, 16, 24, 32, 64};
  return largest_not_above(steps, logical_processors);
}

std::optional<std::string> screen_class(std::uint32_t primary_screen_height) {
  // Zero is what the height holds until one has been set; it ends up as a null "screen" in the
  // batch.
  if (primary_screen_height == 0) return std::nullopt;
  if (primary_screen_height <= 1080) return "1080p_or_less";
  if (primary_screen_height <= 1440) return "1440p";
  return "2160p_plus";
}

common::Json telemetry_event(std::string_view event, const std::optional<std::string>& detail,
                             const std::optional<std::string>& pack) {
  common::Json json = common::Json::object();
  json["event"] = std::string(event);
  // An absent value is written as null, so an event has the same three members whatever it was
  // given.
  json["detail"] = detail ? common::Json(*detail) : common::Json(nullptr);
  json["pack"] = pack ? common::Json(*pack) : common::Json(nullptr);
  return json;
}

std::string telemetry_batch(const BatchInput& input) {
  const std::uint32_t ram_gb = ram_bucket(input.hardware.total_ram_mb);
  common::Json batch = common::Json::object();
  batch["install_id"] = input.install_id;
  batch["launcher"] = ORVANE_VERSION;
  batch["tier"] = platform::tier_name(input.hardware.tier);
  batch["ram_gb"] = ram_gb;
  batch["events"] = common::Json::array();
  for (const auto& event : input.events) batch["events"].push_back(event);
  if (input.with_hardware) {
    const auto screen = screen_class(input.screen_height);
    batch["hw"] = common::Json{{"os", std::string(input.os_name)},
                               {"cpu_cores", core_bucket(input.hardware.cpu_cores)},
                               {"ram_gb", ram_gb},
                               {"screen", screen ? common::Json(*screen) : common::Json(nullptr)}};
  }
  if (input.session) {
    // A copy, because the input is const. The two members set next replace any of the same name in
    // the record.
    common::Json perf = *input.session;
    perf["ram_total_gb"] = ram_gb;
    perf["os"] = std::string(input.os_name);
    batch["perf"] = std::move(perf);
  }
  return common::write_sorted_compact(batch);
}

}  // namespace orvane::telemetry
