/*
 * Declares the commands as constant data: each row joins a name to its argument list, to where it
 * runs and to a flag. Argument lists come first because the rows refer to them, and commands with
 * the same arguments share one list. `decode_arguments` walks a row's list in order, so the order
 * written here also decides which argument error a caller sees first.
 */
#include "core/command_table.hpp"

#include <array>

namespace orvane::core {
namespace {

using enum ArgKind;

// With an empty list the decoding loop has nothing to check, so such a command accepts whatever
// arguments object it is sent.
constexpr std::array<ArgSpec, 0> no_args{};
// A call lacking both `version` and `language` is answered with the error for `version`, the
// earlier entry. For the `record` kind, decoding tests only that the key is present; its content
// is checked when a reader is applied.
constexpr std::array legal_accept_args{ArgSpec{"version", text}, ArgSpec{"language", text},
                                       ArgSpec{"documents", record}};
// An empty key marks an entry that has no name in the JSON; in these lists that is the `app`,
// `state`, `social` and `window` kinds.
constexpr std::array install_or_update_args{ArgSpec{"", app}, ArgSpec{"installDir", text},
                                            ArgSpec{"version", optional_text}};
constexpr std::array app_only{ArgSpec{"", app}};
constexpr std::array set_mod_enabled_args{ArgSpec{"path", text}, ArgSpec{"enabled", boolean}};
constexpr std::array picked_args{ArgSpec{"picked", text}};
constexpr std::array app_picked_args{ArgSpec{"", app}, ArgSpec{"picked", text}};
constexpr std::array uninstall_args{ArgSpec{"purgeUserData", boolean}};
constexpr std::array login_finish_args{ArgSpec{"", state}, ArgSpec{"code", record}};
constexpr std::array state_only{ArgSpec{"", state}};
constexpr std::array state_social{ArgSpec{"", state}, ArgSpec{"", social}};
constexpr std::array shop_buy_args{ArgSpec{"", app}, ArgSpec{"item", text}, ArgSpec{"", state}, ArgSpec{"", social}};
constexpr std::array enabled_args{ArgSpec{"enabled", boolean}};
constexpr std::array lang_args{ArgSpec{"lang", text}};
constexpr std::array set_desktop_settings_args{ArgSpec{"settings", record}, ArgSpec{"", social}};
constexpr std::array launch_game_args{ArgSpec{"", app}, ArgSpec{"", state}, ArgSpec{"ramMb", u64}};
constexpr std::array set_telemetry_args{ArgSpec{"enabled", boolean}, ArgSpec{"reset", boolean}};
constexpr std::array recommended_ram_args{ArgSpec{"minMb", u64}};
constexpr std::array app_lang_args{ArgSpec{"", app}, ArgSpec{"lang", text}};
constexpr std::array set_window_pinned_args{ArgSpec{"", window}, ArgSpec{"pinned", boolean}};
constexpr std::array window_only{ArgSpec{"", window}};
constexpr std::array topic_args{ArgSpec{"topic", text}};
// `payload` may hold any JSON value, null included, but the key must be there:
// {"topic":"a","payload":null} decodes, {"topic":"a"} does not.
constexpr std::array bridge_send_args{ArgSpec{"topic", text}, ArgSpec{"payload", any_json}};

// Short aliases that keep each row of the table on one line.
constexpr Runs M = Runs::main;
constexpr Runs T = Runs::task;

// The size is part of the type and has to change with the rows: a 48th row does not compile until
// it is raised, and a size left too large would add blank rows at the end.
constexpr std::array<CommandSpec, 47> table{{
    {"legal_accept", legal_accept_args, T, false},
    {"legal_status", no_args, T, false},
    {"install_status", no_args, T, false},
    {"list_versions", no_args, T, false},
    {"install_or_update", install_or_update_args, T, false},
    {"repair", app_only, T, false},
    {"remove_foreign_mods", no_args, T, false},
    {"optional_mods", no_args, T, false},
    {"set_mod_enabled", set_mod_enabled_args, T, false},
    {"open_install_dir", app_only, T, false},
    {"move_plan", picked_args, T, false},
    {"move_install", app_picked_args, T, false},
    {"uninstall", uninstall_args, T, false},
    {"login_begin", no_args, T, false},
    {"login_finish", login_finish_args, T, false},
    {"login_restore", state_only, T, false},
    {"logout", state_social, T, false},
    {"friends", state_social, T, false},
    {"player_skin", state_only, T, false},
    {"shop_catalog", no_args, T, false},
    {"shop_grades", state_social, T, false},
    {"shop_buy", shop_buy_args, T, false},
    {"vanish_choice", no_args, T, false},
    {"set_vanish", enabled_args, T, false},
    {"launcher_feed", lang_args, T, false},
    {"set_desktop_settings", set_desktop_settings_args, T, false},
    {"launch_game", launch_game_args, T, false},
    {"preview_optimization", no_args, T, false},
    {"export_logs", state_only, T, false},
    {"telemetry_start", app_only, T, false},
    {"system_profile", no_args, M, false},
    {"take_support_request", no_args, M, false},
    {"set_telemetry", set_telemetry_args, M, false},
    {"telemetry_settings", no_args, M, false},
    {"recommended_ram", recommended_ram_args, M, false},
    {"default_install_dir", no_args, M, false},
    {"operator_domain", no_args, M, false},
    {"login_cancel", no_args, M, false},
    {"desktop_settings", no_args, M, false},
    {"monitors", app_only, M, false},
    {"set_ui_lang", app_lang_args, M, false},
    {"open_main_window", app_only, M, true},
    {"set_window_pinned", set_window_pinned_args, M, true},
    {"window_pinned", window_only, M, true},
    {"game_launched", no_args, M, true},
    {"bridge_state", topic_args, M, true},
    {"bridge_send", bridge_send_args, M, true},
}};

}  // namespace

std::span<const CommandSpec> command_table() { return table; }

// The pointer leads into the static table and stays valid for the whole run. Null means the name
// is unknown, which `CommandRegistry::add` relies on to reject a body for it.
const CommandSpec* find_command(std::string_view name) {
  // Names match exactly and with case, and the first match wins, so a repeated name would hide the
  // later row.
  for (const auto& spec : table)
    if (spec.name == name) return &spec;
  return nullptr;
}

}  // namespace orvane::core
