/*
 * Turns a call's JSON arguments into a checked map by key, then hands the values out by type.
 * `decode_arguments` does the checking once, in table order; the accessors convert without
 * checking again, so they rely on callers asking for what the command's row declares.
 */
#include "core/command_args.hpp"

namespace orvane::core {

using common::Json;

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(detail);
  return text;
}

std::string CommandArgs::text(std::string_view key) const { return json(key).get<std::string>(); }
bool CommandArgs::boolean(std::string_view key) const { return json(key).get<bool>(); }
std::uint64_t CommandArgs::u64(std::string_view key) const { return json(key).get<std::uint64_t>(); }

std::optional<std::string> CommandArgs::optional_text(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end() || found->second.is_null()) return std::nullopt;
  return found->second.get<std::string>();
}

const Json& CommandArgs::json(std::string_view key) const {
  // Static, so the reference returned for an absent key stays valid after the call.
  static const Json null_value;
  const auto found = values_.find(key);
  return found == values_.end() ? null_value : found->second;
}

common::Expected<CommandArgs, std::string> decode_arguments(const CommandSpec& spec, const Json& arguments) {
  std::map<std::string, Json, std::less<>> values;
  for (const ArgSpec& arg : spec.args) {
    // Injected arguments are skipped before the presence test, which would otherwise report them
    // as missing.
    if (is_injected(arg.kind)) continue;
    const std::string key(arg.key);
    const bool present = arguments.is_object() && arguments.contains(key);
    if (!present) {
      // Left out of the map, so `optional_text` later gives nullopt, just as it does for an
      // explicit null.
      if (arg.kind == ArgKind::optional_text) continue;
      std::string detail = "command ";
      detail.append(spec.name).append(" missing required key ").append(arg.key);
      return common::Unexpected(invalid_args_text(arg.key, spec.name, detail));
    }
    const Json& value = arguments.at(key);
    try {
      switch (arg.kind) {
        case ArgKind::text:
          (void)common::read_string(value);
          break;
        case ArgKind::boolean:
          (void)common::read_bool(value);
          break;
        case ArgKind::u64:
          (void)common::read_u64(value);
          break;
        case ArgKind::optional_text:
          if (!value.is_null()) (void)common::read_string(value);
          break;
        default:  // any_json and records are taken as they are
          break;
      }
    } catch (const common::JsonReadError& e) {
      return common::Unexpected(invalid_args_text(arg.key, spec.name, e.what()));
    }
    // Only declared keys are copied; extra members of the call's object are ignored without an
    // error.
    values.emplace(key, value);
  }
  return CommandArgs(spec.name, std::move(values));
}

}  // namespace orvane::core
