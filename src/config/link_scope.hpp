#pragma once
// The addresses that link opening may hand to the default browser or mail program, for
// every window: any address of the schemes mailto, tel, http and https. Everything else
// (files, custom schemes, the launcher's own deep links) is refused.

#include <string_view>

namespace orvane::config {

// True when `url` starts with "mailto:", "tel:", "http://" or "https://" (the scheme is
// compared without regard to case) and holds no control character or space.
[[nodiscard]] bool link_in_scope(std::string_view url);

}  // namespace orvane::config
