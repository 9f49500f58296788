/*
 * Turns one manifest rule from JSON into an OptimizerRule and writes it back as JSON. Both the
 * rule and its action are read from either an object or a positional array, and the two forms
 * share the same leaf readers, so they accept the same values. Errors travel upward as
 * JsonReadError, gaining the array position at each array level they pass. Writing yields the
 * object form, whichever form was read.
 */
#include "modpack/optimizer_rule.hpp"

#include <string>

namespace orvane::modpack {
namespace {

using common::Json;
using common::JsonReadError;
using common::ObjectReader;
using common::OrderedJson;

constexpr const char* tier_list = "one of `low`, `medium`, `high`";
constexpr const char* action_list = "one of `disable_mod`, `set_option`";

// Names are compared with platform::tier_name, the function to_json writes with, so a written tier
// reads back; case counts, so "Low" is refused. `value` serves only the error text.
platform::HardwareTier tier_from(const std::string& name, const Json& value) {
  for (const platform::HardwareTier tier :
       {platform::HardwareTier::low, platform::HardwareTier::medium, platform::HardwareTier::high})
    if (name == platform::tier_name(tier)) return tier;
  throw JsonReadError("unknown variant " + common::describe_json(value) + ", expected " + tier_list);
}

platform::HardwareTier read_tier(const Json& value) {
  if (value.is_string()) return tier_from(value.get<std::string>(), value);
  // The size is tested before begin() is dereferenced, which an empty object would not allow.
  // {"low": null} gives low, while {"low": 1} falls through to the type error.
  if (value.is_object() && value.size() == 1 && value.begin().value().is_null())
    return tier_from(value.begin().key(), Json(value.begin().key()));
  throw JsonReadError("invalid type: " + common::describe_json_type(value) + ", expected " + tier_list);
}

// The elements of an array form, which must have exactly `count` of them.
void expect_length(const Json& value, std::size_t count, const char* what) {
  if (value.size() != count)
    throw JsonReadError("invalid length " + std::to_string(value.size()) + ", expected " + what);
}

// Positions are added as an error unwinds: an unknown action name in an array rule leaves
// read_action at "[0]" and is wrapped again here with "[3]". The index must lie inside the array,
// so callers check the length or emptiness first.
template <class Reader>
auto element_as(const Json& array, std::size_t index, Reader read) {
  try {
    return read(array[index]);
  } catch (const JsonReadError& e) {
    throw e.within("[" + std::to_string(index) + "]");
  }
}

std::string element(const Json& array, std::size_t index) { return element_as(array, index, common::read_string); }

OptimizerAction read_action(const Json& value) {
  if (value.is_object()) {
    const ObjectReader object(value, "an action object");
    const std::string type = object.required("type", common::read_string);
    if (type == "disable_mod") return DisableMod{object.required("mod_id", common::read_string)};
    if (type == "set_option")
      return SetOption{object.required("file", common::read_string), object.required("key", common::read_string),
                       object.required("value", common::read_string)};
    // value["type"] is known to exist here, because required() has already returned it.
    throw JsonReadError("unknown variant " + common::describe_json(value["type"]) + ", expected " + action_list,
                        "type");
  }
  if (value.is_array() && !value.empty()) {
    const std::string type = element(value, 0);
    if (type == "disable_mod") {
      // The count includes the type name itself, so ["disable_mod", "x"] has length 2 and a
      // set_option array has length 4.
      expect_length(value, 2, "the type and `mod_id`");
      return DisableMod{element(value, 1)};
    }
    if (type == "set_option") {
      expect_length(value, 4, "the type, `file`, `key` and `value`");
      return SetOption{element(value, 1), element(value, 2), element(value, 3)};
    }
    throw JsonReadError("unknown variant " + common::describe_json(value[0]) + ", expected " + action_list, "[0]");
  }
  throw JsonReadError("invalid type: " + common::describe_json_type(value) + ", expected an action object");
}

}  // namespace

OptimizerRule read_optimizer_rule(const Json& value) {
  if (value.is_array()) {
    expect_length(value, 4, "`id`, `reason`, `applies_up_to` and `action`");
    return OptimizerRule{element(value, 0), element(value, 1), element_as(value, 2, read_tier),
                         element_as(value, 3, read_action)};
  }
  const ObjectReader object(value, "a rule object");
  return OptimizerRule{object.required("id", common::read_string), object.required("reason", common::read_string),
                       object.required("applies_up_to", read_tier), object.required("action", read_action)};
}

OrderedJson to_json(const OptimizerRule& rule) {
  OrderedJson action = OrderedJson::object();
  if (const auto* disable = std::get_if<DisableMod>(&rule.action)) {
    action["type"] = "disable_mod";
    action["mod_id"] = disable->mod_id;
  } else {
    // The else branch stands for SetOption, the only other alternative; a third one would make
    // std::get throw here and needs its own branch.
    const auto& set = std::get<SetOption>(rule.action);
    action["type"] = "set_option";
    action["file"] = set.file;
    action["key"] = set.key;
    action["value"] = set.value;
  }
  OrderedJson object = OrderedJson::object();
  object["id"] = rule.id;
  object["reason"] = rule.reason;
  object["applies_up_to"] = platform::tier_name(rule.applies_up_to);
  object["action"] = std::move(action);
  return object;
}

}  // namespace orvane::modpack
