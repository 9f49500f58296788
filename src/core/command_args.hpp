#pragma once
// Decoding of a command's JSON arguments, in the order the command table lists them.
// The first argument that fails ends the call with
//   "invalid args `{key}` for command `{command}`: {detail}".

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "common/json_read.hpp"
#include "core/command_table.hpp"

namespace orvane::core {

[[nodiscard]] std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail);

// The decoded JSON arguments of one call. Accessors are valid for the keys and kinds the
// command's row declares; primitives were checked when decoding.
class CommandArgs {
 public:
  CommandArgs(std::string_view command, std::map<std::string, common::Json, std::less<>> values)
      : command_(command), values_(std::move(values)) {}

  [[nodiscard]] std::string text(std::string_view key) const;
  [[nodiscard]] bool boolean(std::string_view key) const;
  [[nodiscard]] std::uint64_t u64(std::string_view key) const;
  [[nodiscard]] std::optional<std::string> optional_text(std::string_view key) const;
  [[nodiscard]] const common::Json& json(std::string_view key) const;

  // Reads a record argument with its own reader; a failure is the argument error text.
  template <class Reader>
  [[nodiscard]] auto record(std::string_view key, Reader read) const
      -> common::Expected<decltype(read(std::declval<const common::Json&>())), std::string> {
    try {
      return read(json(key));
    } catch (const common::JsonReadError& e) {
      return common::Unexpected(invalid_args_text(key, command_, e.what()));
    }
  }

 private:
  std::string_view command_;
  std::map<std::string, common::Json, std::less<>> values_;
};

// Checks and keeps the JSON arguments of `spec` from the call's argument object.
[[nodiscard]] common::Expected<CommandArgs, std::string> decode_arguments(const CommandSpec& spec,
                                                                         const common::Json& arguments);

}  // namespace orvane::core
