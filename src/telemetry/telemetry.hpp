#pragma once
// The telemetry events that the installation commands record, through a small interface so
// that tests can see them. Until the uploader exists the product's sink drops every event.

#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.hpp"

namespace orvane::telemetry {

class TelemetrySink {
 public:
  virtual ~TelemetrySink() = default;
  // Queues one event {event, detail, pack}; never fails and never blocks on the network.
  virtual void queue_event(std::string_view event, std::optional<std::string> detail,
                           std::optional<std::string> pack) = 0;
};

// The product's sink: sends nothing.
[[nodiscard]] TelemetrySink& silent_telemetry();

// The telemetry category of an error: "disk" (io), "bad_data" (json), "network", and for a
// message "hash", "signature", "banned" ("banni"), "mods_modified" ("mods") or "other", by
// the first case-sensitive substring found in that order.
[[nodiscard]] std::string classify_error(const common::CommandError& error);

}  // namespace orvane::telemetry
