#include "telemetry/telemetry.hpp"

namespace orvane::telemetry {
namespace {

class SilentTelemetry final : public TelemetrySink {
 public:
  void queue_event(std::string_view, std::optional<std::string>, std::optional<std::string>) override {}
};

}  // namespace

TelemetrySink& silent_telemetry() {
  static SilentTelemetry sink;
  return sink;
}

}  // namespace orvane::telemetry
