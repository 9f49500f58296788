#pragma once
// The application icon on every window. Its renderings (icons/orvane.svg at the hicolor
// sizes, 16 to 256 pixels) are built into the program, so a window shows it even when the
// launcher runs from its build folder or was never installed into an icon theme.

#include <span>

namespace orvane::host {

// The PNG files of the icon, smallest first (generated at build time).
[[nodiscard]] std::span<const std::span<const unsigned char>> application_icon_pngs();

// The images of the tool windows (256 pixels) and of the tray menu's entries (32 pixels).
enum class BuiltInImage { chat_window, optimization_window, chat_entry, optimization_entry, launcher_entry };

// The PNG files of the built-in images, in the order of `BuiltInImage` (generated at build
// time from icons/*.svg).
[[nodiscard]] std::span<const std::span<const unsigned char>> built_in_image_pngs();
[[nodiscard]] std::span<const unsigned char> built_in_image(BuiltInImage image);

// Makes the icon the default of every window created afterwards. Renderings that do not
// decode are left out; with none, windows keep the theme's default icon.
void set_default_window_icon();

}  // namespace orvane::host
