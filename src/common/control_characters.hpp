#pragma once
// Control characters in text that names something: bytes below 0x20 (NUL included) and DEL.

#include <string_view>

namespace orvane::common {

[[nodiscard]] bool is_control_character(char c) noexcept;
[[nodiscard]] bool has_control_character(std::string_view text) noexcept;

}  // namespace orvane::common
