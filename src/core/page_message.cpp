/*
 * Unpacks a page call's JSON text into a name and an argument object, and picks single text
 * members out of such an object.
 */
#include "core/page_message.hpp"

namespace orvane::core {

std::optional<PageMessage> parse_page_message(std::string_view text) {
  auto parsed = common::parse_strict(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto name = parsed->find("name");
  if (name == parsed->end() || !name->is_string()) return std::nullopt;
  PageMessage message{name->get<std::string>(), common::Json::object()};
  // Absent and null arguments both keep the `{}` set above; a value such as `[1]` refuses the
  // whole message.
  if (const auto args = parsed->find("args"); args != parsed->end() && !args->is_null()) {
    if (!args->is_object()) return std::nullopt;
    message.args = std::move(*args);
  }
  return message;
}

std::optional<std::string> string_member(const common::Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  try {
    return common::read_string(*found);
  } catch (const common::JsonReadError&) {
    return std::nullopt;
  }
}

}  // namespace orvane::core
