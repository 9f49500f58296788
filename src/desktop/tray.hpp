#pragma once
// The tray icon's menu and callbacks, and the page's language that they and the host's own
// dialogs speak: French when the page reported exactly "fr", English otherwise (and until it
// reports one).

#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"
#include "core/app.hpp"

namespace orvane::desktop {

// Keeps the lowercase ASCII letters of `lang`, in order, at most eight: "fr-FR" gives "fr",
// "EN" gives "".
[[nodiscard]] std::string normalise_language(std::string_view lang);
[[nodiscard]] bool ui_is_french(const core::App& app);

// The menu: optimisation, chat, open the launcher, a separator, quit.
[[nodiscard]] std::vector<core::TrayMenuEntry> tray_menu(bool french);
// The file chooser's title and buttons.
[[nodiscard]] core::DialogTexts dialog_texts(bool french);

// Puts the icon in the tray. `tray_created` then follows whether a tray holds it: set when
// one accepts it (now or later), cleared while none does.
[[nodiscard]] common::Expected<void, std::string> create_tray(core::App& app);
// The body of `set_ui_lang`: stores the normalised language and, only when it changed,
// rebuilds the menu and gives the host the dialogs' texts. Failures keep the old menu.
void rebuild_tray_menu(core::App& app, std::string_view lang);

void on_tray_menu_event(core::App& app, const std::string& entry_id);
void on_tray_icon_event(core::App& app, const core::TrayClick& click);

}  // namespace orvane::desktop
