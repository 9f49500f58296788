#pragma once
// The optimiser rules that the modpack manifest carries (member `optimizer_rules`): each
// proposes one change to the game up to a hardware tier. They are read with the manifest,
// so a rule that does not read makes the whole manifest invalid; the optimisation preview
// is their only user.

#include <string>
#include <variant>

#include "common/json_read.hpp"
#include "platform/hardware.hpp"

namespace orvane::modpack {

struct DisableMod {
  std::string mod_id;
  friend bool operator==(const DisableMod&, const DisableMod&) = default;
};

struct SetOption {
  std::string file;
  std::string key;
  std::string value;
  friend bool operator==(const SetOption&, const SetOption&) = default;
};

// Tagged by `type`: "disable_mod" or "set_option".
using OptimizerAction = std::variant<DisableMod, SetOption>;

struct OptimizerRule {
  std::string id;
  std::string reason;
  platform::HardwareTier applies_up_to = platform::HardwareTier::low;  // the highest tier the rule applies to
  OptimizerAction action;
  friend bool operator==(const OptimizerRule&, const OptimizerRule&) = default;
};

// Reads a rule: an object with `id`, `reason`, `applies_up_to` and `action`, or an array of
// exactly those four in that order. The tier is "low", "medium" or "high" exactly (or a
// one-member object with that name and null). The action is an object whose `type` names the
// variant, with that variant's string members, or an array of the type name followed by the
// members in order. Throws JsonReadError on anything else.
[[nodiscard]] OptimizerRule read_optimizer_rule(const common::Json& value);

// {id, reason, applies_up_to, action}, the action with `type` first and then its members.
[[nodiscard]] common::OrderedJson to_json(const OptimizerRule& rule);

}  // namespace orvane::modpack
