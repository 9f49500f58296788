#pragma once
// The player's desktop choices in "desktop.json". Never cached: every user reads the file
// again when it needs a value, so a change takes effect at the next use.

#include <string>

#include "common/command_error.hpp"
#include "common/json_read.hpp"
#include "core/desktop_settings.hpp"

namespace orvane::desktop {

// The record this room keeps.
using DesktopSettings = core::DesktopSettings;

// Reads the record: absent members take their defaults, unknown ones are ignored; a member
// of the wrong type (null for a boolean, a `monitor` that is not two signed 32-bit
// integers) throws `common::JsonReadError`. Also reads the `settings` command argument.
[[nodiscard]] DesktopSettings read_desktop_settings(const common::Json& value);
// The five members in declaration order.
[[nodiscard]] common::OrderedJson to_json(const DesktopSettings& settings);

// The settings of "desktop.json"; the defaults when the data folder is unknown, the file
// cannot be read or its content is invalid (a repeated member included). Never writes.
[[nodiscard]] DesktopSettings load_desktop_settings();
// Writes the compact record as "desktop.json" (through a temporary file and a rename),
// creating the data folder first. Fails with the data-folder message or the io error.
[[nodiscard]] common::Status save_desktop_settings(const DesktopSettings& settings);

// `load_desktop_settings` behind the core's interface, for the rooms that act on the choices.
[[nodiscard]] const core::DesktopSettingsSource& desktop_settings_file();

}  // namespace orvane::desktop
