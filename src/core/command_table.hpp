#pragma once
// The launcher's own commands as data: name, arguments in decoding order, whether the
// command runs on the main thread or as a task, and whether the tool windows may call it.

#include <span>
#include <string_view>

namespace orvane::core {

enum class ArgKind {
  text,           // JSON string
  boolean,        // JSON true or false
  u64,            // JSON integer from 0 to 2^64-1
  optional_text,  // JSON string; absent or null reads as none
  any_json,       // any JSON value
  record,         // a JSON value read by the command's own record reader
  // Injected by the dispatcher, never read from the JSON:
  app,
  window,
  state,
  social,
};

struct ArgSpec {
  std::string_view key;
  ArgKind kind;
};

enum class Runs { main, task };

struct CommandSpec {
  std::string_view name;
  std::span<const ArgSpec> args;
  Runs runs;
  bool tool_window;  // callable from the `chat` and `optimization` windows
};

// All rows, in table order.
[[nodiscard]] std::span<const CommandSpec> command_table();
// The row of a name, matched exactly; nullptr when the name is not a command.
[[nodiscard]] const CommandSpec* find_command(std::string_view name);

[[nodiscard]] constexpr bool is_injected(ArgKind kind) {
  return kind == ArgKind::app || kind == ArgKind::window || kind == ArgKind::state || kind == ArgKind::social;
}

}  // namespace orvane::core
