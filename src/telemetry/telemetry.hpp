#pragma once
// The telemetry events that the installation commands record. Until the uploader exists the
// product's sink drops every event.

#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "core/telemetry_sink.hpp"
#include "telemetry/classify_error.hpp"

namespace orvane::telemetry {

// The product's sink: sends nothing.
[[nodiscard]] core::TelemetrySink& silent_telemetry();

}  // namespace orvane::telemetry
