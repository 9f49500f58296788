// A stand-in for the desktop's tray and notification server on a private session bus: it
// owns org.kde.StatusNotifierWatcher and org.freedesktop.Notifications, accepts every item
// and notification, and writes one JSON line per event on standard output:
//   {"ready":true}                                   once both names are owned
//   {"registered":"<service>","sender":"<unique>"}  an item registered
//   {"notify":"<summary>","body":"<body>","app":"<app name>"}
// It ends when its standard input closes (or anything is written to it).

#include <gio/gio.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// The order of the two interfaces matters: `main` takes them as interfaces[0] and interfaces[1]
// when it registers the objects. GDBus checks each call's arguments against these signatures
// before `on_call` runs, so the format strings there must match the types declared here.
constexpr const char* introspection = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>)xml";

// `dump` adds the quotes and escapes inner quotes, backslashes and line breaks, so an event stays
// on one line whatever text it carries. `text` must not be null.
std::string json_string(const char* text) { return nlohmann::json(std::string(text)).dump(); }

// A reader on a pipe would otherwise see nothing until stdio's buffer fills, so each line is
// flushed at once.
void emit(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

// Owns copies of the service strings. This and the two counters need no lock, as the callbacks run
// one at a time in the main loop.
GPtrArray* registered_items = nullptr;
guint next_notification = 0;
int names_owned = 0;

// Serves both interfaces, telling calls apart by method name alone, which works while no name
// occurs in both. Each branch must complete the invocation exactly once, or the caller waits for a
// reply until it times out.
void on_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const std::string name(method);
  if (name == "RegisterStatusNotifierItem") {
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    // `&s` lends a pointer into `parameters`, so the array needs its own copy. The event is
    // written before the return call, which gives up the invocation that keeps `parameters` alive.
    g_ptr_array_add(registered_items, g_strdup(service));
    emit("{\"registered\":" + json_string(service) + ",\"sender\":" + json_string(sender) + "}");
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "Notify") {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint replaces = 0;
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr, nullptr,
                  nullptr);
    emit("{\"notify\":" + json_string(summary) + ",\"body\":" + json_string(body) + ",\"app\":" + json_string(app) +
         "}");
    // Counting up before use makes the first id 1; the notification protocol does not allow 0 as
    // an id.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++next_notification));
  } else if (name == "GetCapabilities") {
    const gchar* capabilities[] = {"body", "body-markup", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "orvane-tests", "1", "1.2"));
  } else {
    // `RegisterStatusNotifierHost` and `CloseNotification` end here: they declare no out
    // arguments, so an empty reply completes them.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                      gpointer) {
  const std::string name(property);
  if (name == "RegisteredStatusNotifierItems") {
    return g_variant_new_strv(reinterpret_cast<const gchar* const*>(registered_items->pdata),
                              static_cast<gssize>(registered_items->len));
  }
  if (name == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
  if (name == "ProtocolVersion") return g_variant_new_int32(0);
  return nullptr;
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer) {
  // Two is the number of names `main` asks for, so a change to that list must change it too.
  if (++names_owned == 2) emit("{\"ready\":true}");
}

// GDBus also calls this when a name cannot be acquired in the first place, so a name that is
// already taken ends the program instead of leaving a test waiting for the ready line.
void on_name_lost(GDBusConnection*, const gchar* name, gpointer loop) {
  std::fprintf(stderr, "fake_desktop_bus: name %s not owned\n", name);
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

gboolean on_stdin_closed(GIOChannel*, GIOCondition, gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  registered_items = g_ptr_array_new_with_free_func(g_free);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "fake_desktop_bus: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
  static const GDBusInterfaceVTable vtable{on_call, on_property, nullptr, {}};
  // Both objects are in place before the names are requested, so a client that calls as soon as a
  // name appears finds something to answer it.
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, nullptr, nullptr,
                                    nullptr);
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[1], &vtable, nullptr,
                                    nullptr, nullptr);
  for (const char* name : {"org.kde.StatusNotifierWatcher", "org.freedesktop.Notifications"}) {
    g_bus_own_name_on_connection(bus, name, G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired, on_name_lost, loop, nullptr);
  }
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR | G_IO_IN), on_stdin_closed, loop);
  g_main_loop_run(loop);
  return 0;
}
