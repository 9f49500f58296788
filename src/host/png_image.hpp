#pragma once
// Decoding of the PNG images built into the program.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <span>

namespace orvane::host {

// Decodes one PNG; a new reference, or nullptr (and a line on standard error) when it does
// not decode.
[[nodiscard]] GdkPixbuf* decode_png(std::span<const unsigned char> png);

}  // namespace orvane::host
