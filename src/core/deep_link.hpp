#pragma once
// Deep links of the launcher's own scheme, given on a command line.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane::core {

inline constexpr std::string_view deep_link_event = "deep-link://new-url";

// True when `text` is a URL whose scheme (compared without regard to case) is one of
// `schemes`: a scheme of letters, digits, "+", "-" and ".", starting with a letter, then
// ":", with no space or control character anywhere.
[[nodiscard]] bool is_deep_link(std::string_view text, std::span<const std::string> schemes);

// The link of a command line (`args[0]` is the program's own path): only when exactly one
// argument follows the path and it is a deep link.
[[nodiscard]] std::optional<std::string> link_from_command_line(std::span<const std::string> args,
                                                                std::span<const std::string> schemes);

}  // namespace orvane::core
