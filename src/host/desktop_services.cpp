// The host's desktop services: desktop notifications and the tray icon.

#include <libnotify/notify.h>

#include "host/desktop_notification.hpp"
#include "host/gobject.hpp"
#include "host/gtk_host.hpp"
#include "host/main_thread.hpp"

namespace orvane::host {

void show_desktop_notification(const std::string& app_name, const std::string& title, const std::string& body) {
  // Initialisation happens only while libnotify is not yet initialised, so a later call with
  // another app_name does not change the sender's name.
  if (notify_is_initted() == FALSE && notify_init(app_name.c_str()) == FALSE) return;
  gchar* escaped = g_markup_escape_text(body.c_str(), -1);
  auto notification = adopt(notify_notification_new(title.c_str(), escaped, nullptr));
  g_free(escaped);
  Error ignored;
  (void)notify_notification_show(notification.get(), ignored.out());
}

void GtkHost::show_notification(std::string title, std::string body) {
  // The closure owns both strings, since it can run after this call has returned. It also holds a
  // bare this, so the host must still exist then.
  post_to_main([this, title = std::move(title), body = std::move(body)] {
    show_desktop_notification(context().identity.product_name, title, body);
  });
}

common::Expected<void, std::string> GtkHost::create_tray(std::vector<core::TrayMenuEntry> menu,
                                                         core::TrayCallbacks callbacks) {
  auto tray = TrayIcon::create(context().identity.product_name, std::move(menu), std::move(callbacks));
  if (!tray) return common::Unexpected(std::move(tray).error());
  // The icon is stored before held() is asked, so set_tray_menu finds it whatever held() returns.
  // When create fails, tray_ keeps what it had.
  tray_ = std::move(*tray);
  return tray_->held();
}

common::Expected<void, std::string> GtkHost::set_tray_menu(std::vector<core::TrayMenuEntry> menu) {
  if (!tray_) return common::Unexpected("aucune icône de notification");
  tray_->set_menu(std::move(menu));
  return {};
}

}  // namespace orvane::host
