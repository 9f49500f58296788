/*
 * Judges a link by the scheme before its first colon, after refusing spaces and control characters
 * in the whole text; the command-line reader applies that test to a lone argument.
 */
#include "core/deep_link.hpp"

#include <algorithm>
#include <cctype>

#include "common/text.hpp"

namespace orvane::core {

bool is_deep_link(std::string_view text, std::span<const std::string> schemes) {
  if (common::has_space_or_control(text)) return false;
  const auto colon = text.find(':');
  // A colon at 0 means an empty scheme, which must be refused before `front()` reads its first
  // character.
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view scheme = text.substr(0, colon);
  if (std::isalpha(static_cast<unsigned char>(scheme.front())) == 0) return false;
  // `a_b:x` fails here on the underscore, even if `a_b` is among the wanted schemes.
  const bool well_formed = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
  });
  return well_formed && std::any_of(schemes.begin(), schemes.end(), [&](const std::string& wanted) {
           return common::equals_ignoring_case(scheme, wanted);
         });
}

std::optional<std::string> link_from_command_line(std::span<const std::string> args,
                                                  std::span<const std::string> schemes) {
  if (args.size() != 2 || !is_deep_link(args[1], schemes)) return std::nullopt;
  return args[1];
}

}  // namespace orvane::core
