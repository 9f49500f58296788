/*
 * Decodes PNG bytes built into the program into GdkPixbuf images and installs the application's
 * renderings as GTK's default window icons. A decoding failure is printed to stderr and comes back
 * as null. The icon list skips nulls, so one bad rendering does not cost the others.
 */
#include "host/window_icons.hpp"

#include <gtk/gtk.h>

#include <cstdio>

#include "host/gobject.hpp"
#include "host/png_image.hpp"

namespace orvane::host {

GdkPixbuf* decode_png(std::span<const unsigned char> png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return nullptr;
  auto owned = adopt(loader);
  Error error;
  const bool written = gdk_pixbuf_loader_write(loader, png.data(), png.size(), error.out()) != FALSE;
  // A loader is always closed, even after a failed write; the first error is the one told.
  const bool closed = gdk_pixbuf_loader_close(loader, written ? error.out() : nullptr) != FALSE;
  if (!written || !closed) {
    std::fprintf(stderr, "icône de fenêtre illisible : %s\n", error.message().c_str());
    return nullptr;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  // The loader owns the pixbuf it returns; the added reference lets the image outlive the loader
  // and is the caller's to release.
  return pixbuf == nullptr ? nullptr : GDK_PIXBUF(g_object_ref(pixbuf));
}

std::span<const unsigned char> built_in_image(BuiltInImage image) {
  const auto images = built_in_image_pngs();
  const auto index = static_cast<std::size_t>(image);
  // A value cast from outside the enum gives an empty span instead of an out-of-range read.
  return index < images.size() ? images[index] : std::span<const unsigned char>();
}

void set_default_window_icon() {
  GList* icons = nullptr;
  for (const auto png : application_icon_pngs()) {
    if (GdkPixbuf* pixbuf = decode_png(png)) icons = g_list_append(icons, pixbuf);
  }
  if (icons == nullptr) return;
  gtk_window_set_default_icon_list(icons);  // holds its own references
  g_list_free_full(icons, g_object_unref);
}

}  // namespace orvane::host
