#pragma once
// The envelope of the page's calls, as the shim posts them: {"name": text, "args": object or
// absent}. Kept free of GTK so that every reader of page input can be exercised alone.

#include <optional>
#include <string>
#include <string_view>

#include "common/json_read.hpp"

namespace orvane::core {

struct PageMessage {
  std::string name;
  common::Json args;  // an object; {} when the page passed none
};

// Reads {"name": text, "args": object or absent}; none for anything else, a document the
// strict reader refuses (too deep, a repeated member) included.
[[nodiscard]] std::optional<PageMessage> parse_page_message(std::string_view text);

// The text member `key` of an argument object; none when absent or not a string.
[[nodiscard]] std::optional<std::string> string_member(const common::Json& object, const char* key);

}  // namespace orvane::core
