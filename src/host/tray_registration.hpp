#pragma once
// The tray icon's registration with the desktop's StatusNotifierWatcher. A watcher forgets
// the items it knew when it leaves the bus (the panel restarting), and a tray may start after
// the launcher: the item is registered with the watcher there at creation, then with each
// one that takes the watcher's name later, and every change is told.

#include <gio/gio.h>

#include <functional>
#include <string>

#include "common/expected.hpp"

namespace orvane::host {

class TrayRegistration {
 public:
  // Registers the connection's item with the watcher present now, waiting for its answer,
  // then follows the watcher's name. `on_held` comes from the main loop, after this returns,
  // each time a watcher takes the item (true) or the one holding it leaves (false). Called on
  // the main thread.
  TrayRegistration(GDBusConnection* bus, std::function<void(bool held)> on_held);
  ~TrayRegistration();
  TrayRegistration(const TrayRegistration&) = delete;
  TrayRegistration& operator=(const TrayRegistration&) = delete;

  // Whether a watcher holds the item now, or why none does.
  [[nodiscard]] common::Expected<void, std::string> held() const;

 private:
  struct Offer;
  static void on_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer self);
  static void on_vanished(GDBusConnection*, const gchar*, gpointer self);
  static void on_registered(GObject* source, GAsyncResult* result, gpointer offer);

  void register_now();
  void offer_to(const std::string& owner);
  void drop_offer();

  GDBusConnection* bus_;
  std::function<void(bool)> on_held_;
  guint watch_ = 0;
  std::string holder_;   // the unique name of the watcher holding the item; empty when none
  std::string absence_;  // why no watcher holds it
  GCancellable* pending_ = nullptr;  // the registration under way, if any
};

}  // namespace orvane::host
