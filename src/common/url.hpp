#pragma once

#include <string>
#include <string_view>

namespace orvane::common {

// The base with every trailing "/" removed, then the path appended unchanged.
[[nodiscard]] std::string join_url(std::string_view base, std::string_view path);

// The hub API's base address: "https://" and the hub's host, without a trailing slash.
[[nodiscard]] std::string hub_base_url();

}  // namespace orvane::common
