/*
 * Binds seven command names to functions that read the call's arguments, act on the app, its host
 * or the settings file, and answer with JSON text. Commands that have no value to give answer JSON
 * null. The two pin commands take the window from the call itself, so the caller passes no label.
 */
#include "desktop/desktop_commands.hpp"

#include "desktop/desktop_settings.hpp"
#include "desktop/tool_windows.hpp"
#include "desktop/tray.hpp"
#include "desktop/window_geometry.hpp"
#include "core/app.hpp"

namespace orvane::desktop {
namespace {

using core::CommandContext;

common::Result<std::string> desktop_settings_command(const CommandContext&) {
  return core::json_result(to_json(load_desktop_settings()));
}

// The order matters. A bad argument fails before anything is written, and a failed save returns
// before the hub session is touched, so the session is dropped only once the choice is stored.
// Clearing it also raises the state's count, which keeps a renewal already under way from storing
// its token afterwards. The answer is the record as read, with absent members filled in by their
// defaults.
common::Result<std::string> set_desktop_settings_command(const CommandContext& call) {
  auto settings = call.args.record("settings", read_desktop_settings);
  if (!settings) return common::fail_message(std::move(settings).error());
  if (auto saved = save_desktop_settings(*settings); !saved) return common::fail(std::move(saved).error());
  if (!settings->social) core::clear_hub_session(call.app.social);
  return core::json_result(to_json(*settings));
}

common::Result<std::string> monitors_command(const CommandContext& call) {
  return core::json_result(monitors_json(call.app.host.monitors(), call.app.host.primary_monitor()));
}

common::Result<std::string> set_ui_lang_command(const CommandContext& call) {
  rebuild_tray_menu(call.app, call.args.text("lang"));
  return core::json_null();
}

common::Result<std::string> open_main_window_command(const CommandContext& call) {
  show_main_window(call.app);
  return core::json_null();
}

common::Result<std::string> set_window_pinned_command(const CommandContext& call) {
  set_window_pinned(call.app, call.window.label, call.args.boolean("pinned"));
  return core::json_null();
}

common::Result<std::string> window_pinned_command(const CommandContext& call) {
  return core::json_result(window_pinned(call.app, call.window.label));
}

}  // namespace

common::OrderedJson monitors_json(const std::vector<core::Monitor>& monitors,
                                  const std::optional<core::Monitor>& primary) {
  common::OrderedJson list = common::OrderedJson::array();
  for (const auto& monitor : monitors) {
    common::OrderedJson item = common::OrderedJson::object();
    item["name"] = monitor.name;
    item["x"] = monitor.bounds.x;
    item["y"] = monitor.bounds.y;
    item["width"] = monitor.bounds.width;
    item["height"] = monitor.bounds.height;
    // With the primary monitor at (0, 0), a monitor at (0, 0) gets true and one at (1920, 0) gets
    // false. When the host names no primary monitor, each entry gets false.
    item["primary"] =
        primary.has_value() && primary->bounds.x == monitor.bounds.x && primary->bounds.y == monitor.bounds.y;
    list.push_back(std::move(item));
  }
  return list;
}

void register_desktop_commands(core::CommandRegistry& registry) {
  registry.add("desktop_settings", desktop_settings_command);
  registry.add("set_desktop_settings", set_desktop_settings_command);
  registry.add("monitors", monitors_command);
  registry.add("set_ui_lang", set_ui_lang_command);
  registry.add("open_main_window", open_main_window_command);
  registry.add("set_window_pinned", set_window_pinned_command);
  registry.add("window_pinned", window_pinned_command);
}

}  // namespace orvane::desktop
