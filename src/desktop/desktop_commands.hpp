#pragma once
// The bodies of the desktop shell's commands: desktop_settings, set_desktop_settings,
// monitors, set_ui_lang, open_main_window, set_window_pinned and window_pinned.

#include "common/json_read.hpp"
#include "core/command_registry.hpp"
#include "core/host.hpp"

namespace orvane::desktop {

// The `monitors` result: {name, x, y, width, height, primary} for each monitor in the
// host's order; a monitor is primary when its position is the primary monitor's.
[[nodiscard]] common::OrderedJson monitors_json(const std::vector<core::Monitor>& monitors,
                                                const std::optional<core::Monitor>& primary);

void register_desktop_commands(core::CommandRegistry& registry);

}  // namespace orvane::desktop
