/*
 * Keeps the item registered with whichever process owns the watcher's name. The constructor makes
 * a first, blocking attempt so that `held` has an answer at once; from then on the name watch
 * drives everything. An appearance sends an asynchronous offer, and a departure cancels it and
 * clears the holder. At most one offer counts at a time, because `drop_offer` cancels the previous
 * one before another is sent.
 */
#include "host/tray_registration.hpp"

#include <memory>

#include "host/gobject.hpp"

namespace orvane::host {
namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
// Applies to each call: the two blocking ones in `register_now` can hold the constructor for about
// 10 seconds together.
constexpr int register_timeout_ms = 5000;
constexpr const char* absent = "aucune zone de notification : ";

GVariant* register_parameters(GDBusConnection* bus) {
  // Registered under the connection's unique name: the watcher finds the item at its
  // standard path.
  return g_variant_new("(s)", g_dbus_connection_get_unique_name(bus));
}

}  // namespace

// One registration sent to a watcher: the answer counts only while its cancellable is not
// cancelled, which also tells that the registration object may be gone.
struct TrayRegistration::Offer {
  TrayRegistration* self;
  std::string owner;
  GObjectPtr<GCancellable> cancel;
};

TrayRegistration::TrayRegistration(GDBusConnection* bus, std::function<void(bool held)> on_held)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), on_held_(std::move(on_held)) {
  register_now();
  // Its first call reports the watcher found above (ignored) or one that came since.
  watch_ = g_bus_watch_name_on_connection(bus_, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE, on_appeared, on_vanished,
                                          this, nullptr);
}

TrayRegistration::~TrayRegistration() {
  // Cancelling first makes a late answer return before it touches this object.
  drop_offer();
  g_bus_unwatch_name(watch_);
  g_object_unref(bus_);
}

common::Expected<void, std::string> TrayRegistration::held() const {
  if (holder_.empty()) return common::Unexpected(absence_);
  return {};
}

void TrayRegistration::register_now() {
  Error error;
  // Resolves the name to its owner's unique name, such as :1.42, which `on_appeared` can compare
  // with the owner it is given.
  GVariant* owner_reply = g_dbus_connection_call_sync(
      bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new("(s)", watcher_name), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, register_timeout_ms, nullptr,
      error.out());
  if (owner_reply == nullptr) {
    absence_ = absent + error.message();
    return;
  }
  const gchar* owner = nullptr;
  g_variant_get(owner_reply, "(&s)", &owner);
  const std::string watcher(owner);
  g_variant_unref(owner_reply);
  // Sent to that unique name, so a watcher replaced between the two calls yields an error instead
  // of a wrong holder.
  GVariant* reply = g_dbus_connection_call_sync(bus_, watcher.c_str(), watcher_path, watcher_name,
                                                "RegisterStatusNotifierItem", register_parameters(bus_), nullptr,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, register_timeout_ms, nullptr,
                                                error.out());
  if (reply == nullptr) {
    absence_ = absent + error.message();
    return;
  }
  g_variant_unref(reply);
  holder_ = watcher;
}

void TrayRegistration::on_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer self) {
  auto& registration = *static_cast<TrayRegistration*>(self);
  // Already registered by the constructor. Had that attempt failed, `holder_` would be empty and
  // the same watcher would get a second offer.
  if (registration.holder_ == owner) return;
  registration.offer_to(owner);
}

void TrayRegistration::on_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto& registration = *static_cast<TrayRegistration*>(self);
  registration.drop_offer();
  // Nothing was held, so there is no change to tell, and the earlier reason for the absence stays.
  if (registration.holder_.empty()) return;
  registration.holder_.clear();
  registration.absence_ = std::string(absent) + "la zone de notification a quitté le bus";
  if (registration.on_held_) registration.on_held_(false);
}

void TrayRegistration::offer_to(const std::string& owner) {
  drop_offer();
  pending_ = g_cancellable_new();
  // The offer keeps its own reference to the cancellable, as `drop_offer` may release `pending_`
  // before the answer comes.
  auto* offer = new Offer{this, owner, adopt(G_CANCELLABLE(g_object_ref(pending_)))};
  g_dbus_connection_call(bus_, owner.c_str(), watcher_path, watcher_name, "RegisterStatusNotifierItem",
                         register_parameters(bus_), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, register_timeout_ms,
                         pending_, on_registered, offer);
}

void TrayRegistration::on_registered(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Offer> offer(static_cast<Offer*>(data));
  Error error;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out());
  // From here on `reply` is only compared with null, never read.
  if (reply != nullptr) g_variant_unref(reply);
  // Asks the cancellable rather than the error, since a reply may have arrived before the
  // cancellation. Nothing may use `self` above this line.
  if (g_cancellable_is_cancelled(offer->cancel.get()) != FALSE) return;
  auto& registration = *offer->self;
  // The call is over, so this only clears `pending_`. Done before the check above, it would make
  // each answer look cancelled.
  registration.drop_offer();
  if (reply == nullptr) {
    registration.absence_ = absent + error.message();
    return;
  }
  registration.holder_ = offer->owner;
  if (registration.on_held_) registration.on_held_(true);
}

void TrayRegistration::drop_offer() {
  if (pending_ == nullptr) return;
  g_cancellable_cancel(pending_);
  g_object_unref(pending_);
  pending_ = nullptr;
}

}  // namespace orvane::host
