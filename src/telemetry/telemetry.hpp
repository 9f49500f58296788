#pragma once
// The telemetry events that the installation commands record, through a small interface so
// that tests can see them. Until the uploader exists the product's sink drops every event.

#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "telemetry/classify_error.hpp"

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

}  // namespace orvane::telemetry
