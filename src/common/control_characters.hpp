#pragma once
// Control characters in text that names something (a folder, a file): bytes below 0x20 (NUL
// included) and DEL, and in UTF-8 text the C1 controls (U+0080 to U+009F) and the line and
// paragraph separators (U+2028, U+2029), which end a line for many readers of a path.

#include <string_view>

namespace orvane::common {

// Whether the byte is below 0x20 or DEL.
[[nodiscard]] bool is_control_character(char c) noexcept;
// Whether the text holds such a byte, or the UTF-8 form of a C1 control, U+2028 or U+2029.
[[nodiscard]] bool has_control_character(std::string_view text) noexcept;

}  // namespace orvane::common
