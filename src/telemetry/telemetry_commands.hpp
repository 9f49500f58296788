#pragma once
// The telemetry room's commands: `telemetry_settings` (the consent record), `set_telemetry`
// (the player's answer, a change of mind or a new identifier; a refusal empties what waits
// to be sent) and `telemetry_start` (the primary monitor's height, then "launcher_start").

#include "common/command_error.hpp"
#include "core/command_registry.hpp"
#include "telemetry/telemetry.hpp"

namespace orvane::telemetry {

// `save_consent_choice`, then, for a refusal, `telemetry.forget_pending()`; a failed save
// leaves everything as it was.
[[nodiscard]] common::Result<ConsentSettings> save_telemetry_choice(Telemetry& telemetry, bool enabled, bool reset);

// The body of `telemetry_start`: null, or the data-folder error (then nothing is queued).
[[nodiscard]] common::Result<std::string> telemetry_start(core::App& app, Telemetry& telemetry);

void register_telemetry_commands(core::CommandRegistry& registry, Telemetry& telemetry);

}  // namespace orvane::telemetry
