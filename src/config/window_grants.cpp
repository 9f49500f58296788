/*
 * Decides which window may use which host command by looking the full name up in one constant
 * table. A single flag per row splits the callers into three classes: `main` passes on any listed
 * key, the two tool windows pass only where the flag is set, and other labels are turned away
 * before the table is read. The table is constexpr and nothing writes to it, so these functions
 * need no lock and no set-up call. Recognising a host name and granting it are separate steps: a
 * name can have the host form and still be refused.
 */
#include "config/window_grants.hpp"

#include <array>

namespace orvane::config {
namespace {

// `main` gets the default set of each core family, the folder picker, link opening,
// process exit and restart, the update commands and three window actions. The tool
// windows get the event commands and the same three window actions, nothing else.
constexpr auto grants = std::to_array<HostGrant>({
    // app
    {"plugin:app|bundle_type", false},
    {"plugin:app|identifier", false},
    {"plugin:app|name", false},
    {"plugin:app|register_listener", false},
    {"plugin:app|remove_listener", false},
    {"plugin:app|supports_multiple_windows", false},
    {"plugin:app|version", false},
    {"plugin:app|host_version", false},
    // dialog: the folder and file picker only
    {"plugin:dialog|open", false},
    // event
    {"plugin:event|emit", true},
    {"plugin:event|emit_to", true},
    {"plugin:event|listen", true},
    {"plugin:event|unlisten", true},
    // image
    {"plugin:image|from_bytes", false},
    {"plugin:image|from_path", false},
    {"plugin:image|new", false},
    {"plugin:image|rgba", false},
    {"plugin:image|size", false},
    // menu
    {"plugin:menu|append", false},
    {"plugin:menu|create_default", false},
    {"plugin:menu|get", false},
    {"plugin:menu|insert", false},
    {"plugin:menu|is_checked", false},
    {"plugin:menu|is_enabled", false},
    {"plugin:menu|items", false},
    {"plugin:menu|new", false},
    {"plugin:menu|popup", false},
    {"plugin:menu|prepend", false},
    {"plugin:menu|remove", false},
    {"plugin:menu|remove_at", false},
    {"plugin:menu|set_accelerator", false},
    {"plugin:menu|set_as_app_menu", false},
    {"plugin:menu|set_as_help_menu_for_nsapp", false},
    {"plugin:menu|set_as_window_menu", false},
    {"plugin:menu|set_as_windows_menu_for_nsapp", false},
    {"plugin:menu|set_checked", false},
    {"plugin:menu|set_enabled", false},
    {"plugin:menu|set_icon", false},
    {"plugin:menu|set_text", false},
    {"plugin:menu|text", false},
    // opener
    {"plugin:opener|open_url", false},
    {"plugin:opener|reveal_item_in_dir", false},
    // path
    {"plugin:path|basename", false},
    {"plugin:path|dirname", false},
    {"plugin:path|extname", false},
    {"plugin:path|is_absolute", false},
    {"plugin:path|join", false},
    {"plugin:path|normalize", false},
    {"plugin:path|resolve", false},
    {"plugin:path|resolve_directory", false},
    // process
    {"plugin:process|exit", false},
    {"plugin:process|restart", false},
    // resources
    {"plugin:resources|close", false},
    // tray
    {"plugin:tray|get_by_id", false},
    {"plugin:tray|new", false},
    {"plugin:tray|remove_by_id", false},
    {"plugin:tray|set_icon", false},
    {"plugin:tray|set_icon_as_template", false},
    {"plugin:tray|set_icon_with_as_template", false},
    {"plugin:tray|set_menu", false},
    {"plugin:tray|set_show_menu_on_left_click", false},
    {"plugin:tray|set_temp_dir_path", false},
    {"plugin:tray|set_title", false},
    {"plugin:tray|set_tooltip", false},
    {"plugin:tray|set_visible", false},
    // updater
    {"plugin:updater|check", false},
    {"plugin:updater|download", false},
    {"plugin:updater|download_and_install", false},
    {"plugin:updater|install", false},
    // webview
    {"plugin:webview|get_all_webviews", false},
    {"plugin:webview|internal_toggle_devtools", false},
    {"plugin:webview|webview_position", false},
    {"plugin:webview|webview_size", false},
    // window: state queries, plus the three actions the page draws itself
    {"plugin:window|activity_name", false},
    {"plugin:window|available_monitors", false},
    {"plugin:window|close", true},
    {"plugin:window|current_monitor", false},
    {"plugin:window|cursor_position", false},
    {"plugin:window|get_all_windows", false},
    {"plugin:window|inner_position", false},
    {"plugin:window|inner_size", false},
    {"plugin:window|internal_toggle_maximize", false},
    {"plugin:window|is_always_on_top", false},
    {"plugin:window|is_closable", false},
    {"plugin:window|is_decorated", false},
    {"plugin:window|is_enabled", false},
    {"plugin:window|is_focused", false},
    {"plugin:window|is_fullscreen", false},
    {"plugin:window|is_maximizable", false},
    {"plugin:window|is_maximized", false},
    {"plugin:window|is_minimizable", false},
    {"plugin:window|is_minimized", false},
    {"plugin:window|is_resizable", false},
    {"plugin:window|is_visible", false},
    {"plugin:window|minimize", true},
    {"plugin:window|monitor_from_point", false},
    {"plugin:window|outer_position", false},
    {"plugin:window|outer_size", false},
    {"plugin:window|primary_monitor", false},
    {"plugin:window|scale_factor", false},
    {"plugin:window|scene_identifier", false},
    {"plugin:window|start_dragging", true},
    {"plugin:window|theme", false},
    {"plugin:window|title", false},
});

}  // namespace

// The span views the static array itself, so it stays valid for the whole run and nothing is
// copied; rows come in the order written above.
std::span<const HostGrant> host_grants() { return grants; }

// Looks at the form only, not at the table: "plugin:app|unknown" and even a bare "plugin:" give
// true, while "Plugin:app|name" and an empty name give false because the comparison is
// case-sensitive.
bool is_host_command(std::string_view name) { return name.starts_with("plugin:"); }

// For example, `chat` asking for "plugin:window|close" reaches a row whose flag is true and is
// allowed; for "plugin:window|title" it reaches a row whose flag is false and is refused, while
// `main` is allowed both.
bool host_command_allowed(std::string_view key, std::string_view label) {
  // Labels are compared whole and with case, so "chat-2" or "Chat" is no tool window. A further
  // tool window has to be named here, or it is refused even the rows flagged true.
  const bool tool = label == "chat" || label == "optimization";
  // This must come before the scan: the return in the loop treats a label that is not `main` as a
  // tool window, so without this line an unknown label would be granted flagged rows such as
  // "plugin:event|listen".
  if (label != "main" && !tool) return false;
  for (const HostGrant& grant : grants) {
    // The first row with the key settles the answer, so a second row for the same key would have
    // no effect. For `main` the flag is not consulted.
    if (grant.key == key) return label == "main" || grant.tool_windows;
  }
  // Refusal is the default: a misspelt, empty or newly introduced key ends here, for `main` too,
  // until a row is added for it.
  return false;
}

// The view points at a string literal, so it outlives any caller. The text is the same whatever
// the key or window, and names neither.
std::string_view host_refusal_prefix() { return "commande hôte refusée par la liste d'accès de la fenêtre"; }

}  // namespace orvane::config
