/*
 * Puts the icon and its menu on the session bus and turns what the tray sends back into the
 * launcher's callbacks. `create` exports the item, then the menu, and registers with the watcher
 * last, so both objects exist by the time a tray learns of them. Property reads and clicks on the
 * icon arrive as D-Bus calls, while menu choices arrive as signals on the menu's entries. The
 * handlers all work on one heap-allocated `Parts`, whose address they keep: it must neither move
 * nor go before they are disconnected.
 */
#include "host/tray_icon.hpp"

#include <gio/gio.h>
#include <libdbusmenu-glib/dbusmenu-glib.h>
#include <unistd.h>

#include "host/gobject.hpp"
#include "host/png_image.hpp"
#include "host/tray_registration.hpp"
#include "host/window_icons.hpp"

namespace orvane::host {
namespace {

constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr int largest_pixmap = 64;  // renderings above this are left to the tray's scaling

// GDBus checks incoming calls against this description and answers unknown methods or wrong
// argument types with an error itself. `on_item_call` relies on that when it unpacks its arguments
// unchecked, so a signature changed here must be changed there too.
constexpr const char* item_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The icon's renderings as the item's pixmaps: ARGB32 in network byte order.
GVariant* icon_pixmaps() {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  for (const auto png : application_icon_pngs()) {
    GdkPixbuf* decoded = decode_png(png);
    if (decoded == nullptr) continue;
    auto owned = adopt(decoded);
    // Adding alpha makes each pixel four bytes whatever the PNG held, as `column * 4` below
    // requires. The result is a new object, hence the second owner; FALSE means that no colour is
    // turned transparent.
    GdkPixbuf* pixbuf = gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
    auto rgba = adopt(pixbuf);
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    if (width > largest_pixmap) continue;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    GByteArray* argb = g_byte_array_sized_new(static_cast<guint>(width * height * 4));
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        // Rows are stepped by the stride, since a row may be padded beyond width * 4 bytes.
        const guchar* rgba_pixel = pixels + row * stride + column * 4;
        // Alpha moves to the front: the RGBA bytes 10, 20, 30, 255 become 255, 10, 20, 30. Writing
        // single bytes gives the same order on any processor.
        const guchar pixel[4] = {rgba_pixel[3], rgba_pixel[0], rgba_pixel[1], rgba_pixel[2]};
        g_byte_array_append(argb, pixel, 4);
      }
    }
    // The array's buffer passes to `bytes` without a copy. The variant takes its own reference, so
    // ours is dropped below.
    GBytes* bytes = g_byte_array_free_to_bytes(argb);
    g_variant_builder_add(&pixmaps, "(ii@ay)", width, height,
                          g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE));
    g_bytes_unref(bytes);
  }
  return g_variant_builder_end(&pixmaps);
}

}  // namespace

struct TrayIcon::Parts {
  std::string title;
  core::TrayCallbacks callbacks;
  GDBusConnection* bus = nullptr;
  guint item_registration = 0;
  DbusmenuServer* menu_server = nullptr;
  std::unique_ptr<TrayRegistration> registration;

  // The registration goes first, as its callback points at these parts, and the bus last, as
  // unregistering the item still needs it. The checks matter because `create` may give up
  // half-way, with only some fields set.
  ~Parts() {
    registration.reset();
    if (menu_server != nullptr) g_object_unref(menu_server);
    if (item_registration != 0) g_dbus_connection_unregister_object(bus, item_registration);
    if (bus != nullptr) g_object_unref(bus);
  }
};

namespace {

// Carries its own copy of the id, since the menu entries it comes from may be gone when the user
// clicks.
struct EntryBinding {
  TrayIcon::Parts* parts;
  std::string id;
};

std::span<const unsigned char> entry_image(core::Image image) {
  switch (image) {
    case core::Image::chat:
      return built_in_image(BuiltInImage::chat_entry);
    case core::Image::optimization:
      return built_in_image(BuiltInImage::optimization_entry);
    case core::Image::launcher:
      return built_in_image(BuiltInImage::launcher_entry);
    case core::Image::none:
      break;
  }
  // An empty span means no picture; `build_menu` then leaves the icon property unset.
  return {};
}

void on_item_activated(DbusmenuMenuitem*, guint, gpointer data) {
  auto* binding = static_cast<EntryBinding*>(data);
  if (binding->parts->callbacks.on_menu) binding->parts->callbacks.on_menu(binding->id);
}

// Returns the root with one reference, which the caller must drop once the menu server has taken
// its own.
DbusmenuMenuitem* build_menu(TrayIcon::Parts& parts, const std::vector<core::TrayMenuEntry>& menu) {
  DbusmenuMenuitem* root = dbusmenu_menuitem_new();
  for (const auto& entry : menu) {
    DbusmenuMenuitem* item = dbusmenu_menuitem_new();
    // An entry without an id becomes a separator: its label and image are ignored and it gets no
    // handler.
    if (entry.id.empty()) {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
    } else {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
      dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, TRUE);
      if (const auto png = entry_image(entry.image); !png.empty()) {
        dbusmenu_menuitem_property_set_byte_array(item, DBUSMENU_MENUITEM_PROP_ICON_DATA, png.data(), png.size());
      }
      // The binding belongs to the signal connection, whose destroy function deletes it when the
      // item goes, so replacing a menu also frees its bindings.
      g_signal_connect_data(
          item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated),
          new EntryBinding{&parts, entry.id}, [](gpointer data, GClosure*) { delete static_cast<EntryBinding*>(data); },
          static_cast<GConnectFlags>(0));
    }
    dbusmenu_menuitem_child_append(root, item);
    // The root took its own reference when the item was appended; ours is no longer needed.
    g_object_unref(item);
  }
  return root;
}

void on_item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                  GDBusMethodInvocation* invocation, gpointer data) {
  auto& parts = *static_cast<TrayIcon::Parts*>(data);
  core::TrayClick click{core::TrayButton::left};
  // Must leave before the unpacking below: Scroll carries an integer and a string, not two
  // integers. It is answered, then ignored.
  if (g_strcmp0(method, "Scroll") == 0) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  gint x = 0, y = 0;
  g_variant_get(parameters, "(ii)", &x, &y);
  click.x = x;
  click.y = y;
  // Activate matches neither test and keeps the left button set at the start.
  if (g_strcmp0(method, "SecondaryActivate") == 0) click.button = core::TrayButton::middle;
  if (g_strcmp0(method, "ContextMenu") == 0) click.button = core::TrayButton::right;
  // Answered before the callback runs, so the tray does not wait for whatever the launcher does
  // with the click.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (parts.callbacks.on_click) parts.callbacks.on_click(click);
}

GVariant* on_item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                           gpointer data) {
  const auto& parts = *static_cast<TrayIcon::Parts*>(data);
  const std::string_view property(name);
  if (property == "Category") return g_variant_new_string("ApplicationStatus");
  if (property == "Id") return g_variant_new_string("orvane");
  if (property == "Title") return g_variant_new_string(parts.title.c_str());
  if (property == "Status") return g_variant_new_string("Active");
  if (property == "IconName") return g_variant_new_string("");
  // The PNGs are decoded anew at each read; nothing is cached.
  if (property == "IconPixmap") return icon_pixmaps();
  // Tells the tray that a left click is to be sent as Activate rather than open the menu.
  if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (property == "Menu") return g_variant_new_object_path(tray_menu_path);
  if (property == "ToolTip") {
    // The empty pixmap list is given its element type because there is no element to infer it
    // from.
    return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                         parts.title.c_str(), "");
  }
  return nullptr;
}

}  // namespace

TrayIcon::TrayIcon(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
TrayIcon::~TrayIcon() = default;

common::Expected<std::unique_ptr<TrayIcon>, std::string> TrayIcon::create(std::string title,
                                                                          std::vector<core::TrayMenuEntry> menu,
                                                                          core::TrayCallbacks callbacks) {
  auto parts = std::make_unique<Parts>();
  parts->title = std::move(title);
  parts->callbacks = std::move(callbacks);
  Error error;
  parts->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out());
  // Returning here or below destroys `parts`, which undoes whatever was set up so far.
  if (parts->bus == nullptr) return common::Unexpected("bus de session injoignable : " + error.message());

  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(item_xml, nullptr);
  static const GDBusInterfaceVTable vtable{on_item_call, on_item_property, nullptr, {}};
  parts->item_registration = g_dbus_connection_register_object(parts->bus, tray_item_path,
                                                               g_dbus_node_info_lookup_interface(node, item_interface),
                                                               &vtable, parts.get(), nullptr, error.out());
  // The registration holds its own reference to the interface description, so the parsed node can
  // go at once, on failure too.
  g_dbus_node_info_unref(node);
  if (parts->item_registration == 0) return common::Unexpected("icône non exportée : " + error.message());

  parts->menu_server = dbusmenu_server_new(tray_menu_path);
  DbusmenuMenuitem* root = build_menu(*parts, menu);
  dbusmenu_server_set_root(parts->menu_server, root);
  g_object_unref(root);

  // The raw pointer stays good after the move below: only the owning pointer moves, not the
  // `Parts`. Building the registration blocks until the watcher answers or the call times out.
  parts->registration = std::make_unique<TrayRegistration>(parts->bus, [held_by = parts.get()](bool held) {
    if (held_by->callbacks.on_held) held_by->callbacks.on_held(held);
  });
  return std::unique_ptr<TrayIcon>(new TrayIcon(std::move(parts)));
}

common::Expected<void, std::string> TrayIcon::held() const { return parts_->registration->held(); }

void TrayIcon::set_menu(std::vector<core::TrayMenuEntry> menu) {
  // The new entries are bound to the same `Parts`, so the callbacks given to `create` go on
  // serving them.
  DbusmenuMenuitem* root = build_menu(*parts_, menu);
  dbusmenu_server_set_root(parts_->menu_server, root);
  g_object_unref(root);
}

}  // namespace orvane::host
