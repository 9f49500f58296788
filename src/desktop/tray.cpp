/*
 * Connects the tray to the launcher's windows and keeps its texts in the page's language. Menu
 * entries carry ids that come back through the menu callback and select a window or the exit;
 * clicks on the icon are remembered for placing the optimization window, then acted on. The stored
 * language is the one shared input of the menu and the dialog texts, and a change of it refreshes
 * both.
 */
#include "desktop/tray.hpp"

#include "desktop/tool_windows.hpp"
#include "desktop/window_geometry.hpp"

namespace orvane::desktop {
namespace {

constexpr std::size_t max_language_letters = 8;

}  // namespace

std::string normalise_language(std::string_view lang) {
  std::string kept;
  for (const char c : lang) {
    // The limit counts kept letters, not characters read: "abc-defghij" gives "abcdefgh", the
    // hyphen costing nothing.
    if (kept.size() == max_language_letters) break;
    if (c >= 'a' && c <= 'z') kept.push_back(c);
  }
  return kept;
}

bool ui_is_french(const core::App& app) { return app.shell.ui_lang.get() == "fr"; }

// The ids must match those compared in on_tray_menu_event, which ignores an unknown one. The entry
// with an empty id is the separator.
std::vector<core::TrayMenuEntry> tray_menu(bool french) {
  return {
      {"optimization", "Orvane Optimization", core::Image::optimization},
      {"chat", "Orvane Chat", core::Image::chat},
      {"open", french ? "Ouvrir le launcher" : "Open the launcher", core::Image::launcher},
      {"", "", core::Image::none},
      {"quit", french ? "Quitter" : "Quit", core::Image::none},
  };
}

core::DialogTexts dialog_texts(bool french) {
  if (!french) return core::DialogTexts{};
  return core::DialogTexts{"Choisir un dossier", "Choisir un fichier", "Choisir", "Annuler"};
}

common::Expected<void, std::string> create_tray(core::App& app) {
  // The callbacks hold `app` by reference, so it must outlive the tray. The third one keeps
  // `tray_created` current after this call has returned.
  auto created =
      app.host.create_tray(tray_menu(ui_is_french(app)),
                           core::TrayCallbacks{[&app](const std::string& id) { on_tray_menu_event(app, id); },
                                              [&app](const core::TrayClick& click) { on_tray_icon_event(app, click); },
                                              [&app](bool held) { app.tray_created = held; }});
  if (created) app.tray_created = true;
  return created;
}

void rebuild_tray_menu(core::App& app, std::string_view lang) {
  const std::string normalised = normalise_language(lang);
  // The exchange stores the new value and yields the old one in one step. Reports of "fr-FR" and
  // then "fr" both normalise to "fr", so the second returns here.
  if (app.shell.ui_lang.exchange(normalised) == normalised) return;
  app.host.set_dialog_texts(dialog_texts(normalised == "fr"));
  // Also while no tray holds the icon: the next tray to take it shows this menu.
  (void)app.host.set_tray_menu(tray_menu(normalised == "fr"));
}

void on_tray_menu_event(core::App& app, const std::string& entry_id) {
  if (entry_id == "optimization") {
    open_optimization_window(app, true);
  } else if (entry_id == "chat") {
    open_chat_window(app, true);
  } else if (entry_id == "open") {
    show_main_window(app);
  } else if (entry_id == "quit") {
    // Must come before the exit: it sets `quitting`, so tool windows destroyed on the way out are
    // not recorded as closed and can come back later.
    save_window_records_for_exit(app);
    app.host.exit_app(0);
  }
}

void on_tray_icon_event(core::App& app, const core::TrayClick& click) {
  // Stored for every button, before the left-button test: a right click can lead to the menu's
  // optimization entry, which then places its window by this click.
  app.shell.last_tray_click.exchange(std::pair{click.x, click.y});
  if (click.button != core::TrayButton::left) return;
  if (app.game.is_game_running()) {
    open_optimization_window(app, true);
  } else {
    show_main_window(app);
  }
}

}  // namespace orvane::desktop
