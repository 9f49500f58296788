#pragma once
// The body of one statistics batch and the buckets that keep its figures coarse. Every object
// of the batch is written with its members in ascending order of their names, compactly.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json_read.hpp"
#include "platform/hardware.hpp"

namespace orvane::telemetry {

// Whole GiB rounded half up, then the largest of 2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128
// not above it (2 below 4).
[[nodiscard]] std::uint32_t ram_bucket(std::uint64_t total_ram_mb);
// The largest of 1, 2, 4, 6, 8, 12, 16, 24, 32, 64 not above the count (1 for 0).
[[nodiscard]] std::uint32_t core_bucket(std::uint64_t logical_processors);
// 0: none; up to 1080: "1080p_or_less"; up to 1440: "1440p"; above: "2160p_plus".
[[nodiscard]] std::optional<std::string> screen_class(std::uint32_t primary_screen_height);

// {event, detail, pack}.
[[nodiscard]] common::Json telemetry_event(std::string_view event, const std::optional<std::string>& detail,
                                           const std::optional<std::string>& pack);

struct BatchInput {
  std::string install_id;
  platform::HardwareInfo hardware;
  std::vector<common::Json> events;  // oldest first
  bool with_hardware = false;        // the first batch of the process
  std::uint32_t screen_height = 0;
  std::optional<common::Json> session;  // a session record, sent as `perf`
  std::string_view os_name;
};

// {events, hw?, install_id, launcher, perf?, ram_gb, tier}.
[[nodiscard]] std::string telemetry_batch(const BatchInput& input);

}  // namespace orvane::telemetry
