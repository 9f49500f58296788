#pragma once
// What a later start of the launcher hands to the running one: its command line and working
// folder, sent as one JSON line {"args": [text...], "cwd": text}. The reader is kept free of
// GTK and sockets so that it can be exercised alone.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::core {

struct HandOver {
  std::vector<std::string> args;
  std::string cwd;
};

// The longest hand-over line the running instance reads, its newline not counted. A later
// start whose line is longer does not send it.
inline constexpr std::size_t max_hand_over_line = 64 * 1024;

// The hand-over line, compact, without its newline.
[[nodiscard]] std::string hand_over_line(const HandOver& hand_over);

// Reads one hand-over line (without its newline); none for anything the strict reader
// refuses or that lacks either member with its type.
[[nodiscard]] std::optional<HandOver> parse_hand_over(std::string_view line);

}  // namespace orvane::core
