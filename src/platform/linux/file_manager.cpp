/*
 * Talks to the desktop through GLib: it shows a file in the file manager over the session bus and
 * looks up the Downloads folder. Revealing a file first asks the file manager to select it, and
 * falls back to opening the parent folder when that call fails. The small deleters let unique_ptr
 * release each GLib object on every return path.
 */
#include <gio/gio.h>

#include <memory>

#include "platform/folders.hpp"
#include "platform/opener.hpp"

namespace orvane::platform {
namespace {

constexpr int show_items_timeout_ms = 3000;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct GFree {
  void operator()(gchar* text) const { g_free(text); }
};

// org.freedesktop.FileManager1.ShowItems([file URI], ""): true when the file manager took it.
bool show_items(const std::filesystem::path& file) {
  GError* raw_error = nullptr;
  // The conversion needs an absolute path; a relative one gives null and an error.
  std::unique_ptr<gchar, GFree> uri(g_filename_to_uri(file.c_str(), nullptr, &raw_error));
  std::unique_ptr<GError, GErrorFree> error(raw_error);
  if (!uri) return false;
  // The slot must be null again before the next call, since GLib expects an unset error; the
  // previous one is already owned by the unique_ptr.
  raw_error = nullptr;
  std::unique_ptr<GDBusConnection, GObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  error.reset(raw_error);
  if (!bus) return false;
  const gchar* uris[] = {uri.get(), nullptr};
  raw_error = nullptr;
  // The format "(^ass)" packs the null-terminated array and one string into a tuple. The call
  // consumes the new floating variant, so it is not released here.
  std::unique_ptr<GVariant, GVariantUnref> reply(
      g_dbus_connection_call_sync(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                  "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""),
                                  nullptr, G_DBUS_CALL_FLAGS_NONE, show_items_timeout_ms, nullptr, &raw_error));
  error.reset(raw_error);
  return reply != nullptr;
}

}  // namespace

common::Status reveal_file(const std::filesystem::path& file, const FolderOpener& fallback) {
  if (show_items(file)) return {};
  return fallback.open_folder(file.parent_path());
}

std::optional<std::filesystem::path> downloads_folder() {
  // The string belongs to GLib and must not be freed.
  const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder == nullptr || folder[0] != '/') return std::nullopt;
  // With an error code, a folder that cannot be examined counts as absent instead of throwing.
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return std::filesystem::path(folder);
}

}  // namespace orvane::platform
