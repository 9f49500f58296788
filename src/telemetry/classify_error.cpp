/*
 * Turns a command error into a short fixed category: the error's kind decides directly, and only a
 * message error has its text searched.
 */
#include "telemetry/classify_error.hpp"

#include <array>
#include <utility>

namespace orvane::telemetry {

std::string_view classify_error(const common::CommandError& error) {
  using Kind = common::CommandError::Kind;
  switch (error.kind()) {
    case Kind::io:
      return "disk";
    case Kind::json:
      return "bad_data";
    case Kind::network:
      return "network";
    case Kind::message:
      break;
  }
  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> words{
      {{"hash", "hash"}, {"signature", "signature"}, {"banni", "banned"}, {"mods", "mods_modified"}}};
  // The array's order settles a text that holds several words: one with both "signature" and
  // "mods" gives "signature".
  for (const auto& [word, category] : words)
    if (error.text().find(word) != std::string::npos) return category;
  return "other";
}

}  // namespace orvane::telemetry
