#pragma once
// The bodies of the commands, by name. Each module registers the bodies of the commands
// it serves; a command of the table without a body is answered as an unknown name.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/json_read.hpp"
#include "core/command_args.hpp"

namespace orvane::core {

struct App;

struct CallingWindow {
  std::string label;
};

struct CommandContext {
  App& app;
  const CallingWindow& window;
  const CommandArgs& args;
};

// A body answers the JSON text of its result or a command error.
using CommandBody = std::function<common::Result<std::string>(const CommandContext&)>;

class CommandRegistry {
 public:
  // Registers the body of a command of the table; a name outside the table or a second
  // body for one name is a programming error (std::logic_error).
  void add(std::string_view name, CommandBody body);
  [[nodiscard]] const CommandBody* find(std::string_view name) const;

 private:
  std::map<std::string, CommandBody, std::less<>> bodies_;
};

// The JSON text of a result.
[[nodiscard]] std::string json_result(const common::OrderedJson& value);
[[nodiscard]] inline std::string json_null() { return "null"; }
// A document passed through from the hub: compact, with its members sorted; a failure as it is.
[[nodiscard]] common::Result<std::string> hub_document(common::Result<common::Json> document);

}  // namespace orvane::core
