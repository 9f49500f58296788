#pragma once
// The tray icon: a StatusNotifierItem of our own on the session bus, with its menu
// exported by libdbusmenu-glib. A tray shows it only while a StatusNotifierWatcher holds it;
// it stays exported meanwhile, offered to each watcher that appears.

#include <memory>
#include <string>
#include <vector>

#include "common/expected.hpp"
#include "core/host.hpp"

namespace orvane::host {

// The object path of the item and of its menu.
inline constexpr const char* tray_item_path = "/StatusNotifierItem";
inline constexpr const char* tray_menu_path = "/MenuBar";

class TrayIcon {
 public:
  // Exports the item and its menu, then registers the item with the watcher, now and with
  // each later one (`callbacks.on_held` tells the changes). Fails only when the item cannot
  // be exported (no session bus). Called on the main thread.
  [[nodiscard]] static common::Expected<std::unique_ptr<TrayIcon>, std::string> create(
      std::string title, std::vector<core::TrayMenuEntry> menu, core::TrayCallbacks callbacks);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Whether a watcher holds the item now, or why none does (no watcher, a refusal).
  [[nodiscard]] common::Expected<void, std::string> held() const;

  // Replaces the menu's entries; the tray sees the new layout.
  void set_menu(std::vector<core::TrayMenuEntry> menu);

  struct Parts;

 private:
  explicit TrayIcon(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace orvane::host
