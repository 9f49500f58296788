#pragma once
// The telemetry category of a command error: "disk" (io), "bad_data" (json), "network", or,
// for a message, the first of "hash", "signature", "banned" (text holding "banni") and
// "mods_modified" (text holding "mods") whose word the text holds (case counts), else "other".

#include <string_view>

#include "common/command_error.hpp"

namespace orvane::telemetry {

[[nodiscard]] std::string_view classify_error(const common::CommandError& error);

}  // namespace orvane::telemetry
