#pragma once
// What a later start of the launcher hands to the running one: its command line and working
// folder, sent as one JSON line {"args": [text...], "cwd": text}. The reader is kept free of
// GTK and sockets so that it can be exercised alone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::lib {

struct HandOver {
  std::vector<std::string> args;
  std::string cwd;
};

// Reads one hand-over line (without its newline); none for anything the strict reader
// refuses or that lacks either member with its type.
[[nodiscard]] std::optional<HandOver> parse_hand_over(std::string_view line);

}  // namespace orvane::lib
