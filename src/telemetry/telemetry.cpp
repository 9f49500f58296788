#include "telemetry/telemetry.hpp"

namespace orvane::telemetry {
namespace {

class SilentTelemetry final : public core::TelemetrySink {
 public:
  void queue_event(std::string_view, std::optional<std::string>, std::optional<std::string>) override {}
};

}  // namespace

core::TelemetrySink& silent_telemetry() {
  static SilentTelemetry sink;
  return sink;
}

}  // namespace orvane::telemetry
