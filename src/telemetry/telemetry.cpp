#include "telemetry/telemetry.hpp"

#include <array>
#include <utility>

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

std::string classify_error(const common::CommandError& error) {
  using Kind = common::CommandError::Kind;
  switch (error.kind()) {
    case Kind::io:
      return "disk";
    case Kind::json:
      return "bad_data";
    case Kind::network:
      return "network";
    case Kind::message:
      break;
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> categories{
      {{"hash", "hash"}, {"signature", "signature"}, {"banni", "banned"}, {"mods", "mods_modified"}}};
  for (const auto& [needle, category] : categories)
    if (error.text().find(needle) != std::string::npos) return std::string(category);
  return "other";
}

}  // namespace orvane::telemetry
