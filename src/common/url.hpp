#pragma once

#include <string>
#include <string_view>

namespace orvane::common {

// The base with every trailing "/" removed, then the path appended unchanged.
[[nodiscard]] std::string join_url(std::string_view base, std::string_view path);

// "%XY" becomes the byte XY; a "%" without two hex digits after it stays as it is.
[[nodiscard]] std::string percent_decode(std::string_view text);

// The hub API's base address: "https://" and the hub's host, without a trailing slash.
[[nodiscard]] std::string hub_base_url();

}  // namespace orvane::common
