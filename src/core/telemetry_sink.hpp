#pragma once
// How a subsystem records a telemetry event without knowing where it goes: the telemetry room
// answers it, and tests see the events through a sink of their own.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::core {

class TelemetrySink {
 public:
  virtual ~TelemetrySink() = default;
  // Queues one event {event, detail, pack}; never fails and never blocks on the network.
  virtual void queue_event(std::string_view event, std::optional<std::string> detail,
                           std::optional<std::string> pack) = 0;
};

}  // namespace orvane::core
