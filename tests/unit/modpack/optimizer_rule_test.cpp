/*
 * Covers the reading and writing of one optimizer rule. JSON text goes through parse_strict, then
 * read_optimizer_rule turns the value into an OptimizerRule or throws JsonReadError, and to_json
 * writes it back in a single fixed form.
 */
#include "modpack/optimizer_rule.hpp"

#include <gtest/gtest.h>

#include "common/json_write.hpp"

namespace orvane::modpack {
namespace {

TEST(OptimizerRule, ReadsTheObjectAndArrayFormsAlike) {
  const OptimizerRule set_option{"shadows", "Ombres", platform::HardwareTier::medium,
                                 SetOption{"options.txt", "shadows", "off"}};
  const OptimizerRule disable{"d", "r", platform::HardwareTier::high, DisableMod{"fancy"}};
  struct Case {
    const char* text;
    OptimizerRule rule;
  };
  // Each rule appears once as an object and once as an array, and both must compare equal to the
  // same value. Objects may carry unknown members, such as "extra" or "x", and have them in any
  // order; arrays go by position.
  const Case cases[] = {
      {R"({"id":"shadows","reason":"Ombres","applies_up_to":"medium",
           "action":{"file":"options.txt","key":"shadows","value":"off","type":"set_option"},"extra":1})",
       set_option},
      {R"(["shadows","Ombres",{"medium":null},["set_option","options.txt","shadows","off"]])", set_option},
      {R"({"id":"d","reason":"r","applies_up_to":"high","action":{"type":"disable_mod","mod_id":"fancy","x":[]}})",
       disable},
      {R"(["d","r","high",["disable_mod","fancy"]])", disable},
  };
  for (const auto& c : cases) {
    const auto parsed = common::parse_strict(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(read_optimizer_rule(*parsed), c.rule) << c.text;
  }
}

TEST(OptimizerRule, RefusesWhatDoesNotRead) {
  // Every text is valid JSON, so the refusal comes from the rule reader and not from the parser.
  // Tiers are case-sensitive, and the object form of a tier accepts null but not 1. Arrays must
  // have the exact length: a fifth element in the rule, or a missing or surplus one in the action,
  // is refused.
  const char* refused[] = {
      R"({"id":"r","reason":"x","applies_up_to":"Medium","action":{"type":"disable_mod","mod_id":"m"}})",
      R"({"id":"r","reason":"x","applies_up_to":"ultra","action":{"type":"disable_mod","mod_id":"m"}})",
      R"({"id":"r","reason":"x","applies_up_to":{"low":1},"action":{"type":"disable_mod","mod_id":"m"}})",
      R"({"id":"r","reason":"x","applies_up_to":"low","action":{"type":"set_option","file":"f","key":"k","value":1}})",
      R"({"id":"r","reason":"x","applies_up_to":"low","action":{"type":"restart"}})",
      R"({"id":"r","reason":"x","applies_up_to":"low","action":{"mod_id":"m"}})",
      R"({"id":"r","reason":"x","applies_up_to":"low","action":"disable_mod"})",
      R"({"id":"r","reason":"x","applies_up_to":"low"})",
      R"(["r","x","low"])",
      R"(["r","x","low",["disable_mod","m"],5])",
      R"(["r","x","low",["disable_mod"]])",
      R"(["r","x","low",["disable_mod","m","n"]])",
      R"(7)",
  };
  for (const char* text : refused)
    EXPECT_THROW((void)read_optimizer_rule(*common::parse_strict(text)), common::JsonReadError) << text;
}

TEST(OptimizerRule, WritesTypeFirstAndDropsUnknownMembers) {
  // The input has its members in reverse order and "type" last in the action, so the expected text
  // can match only if the writer sets the order itself.
  const auto rule = read_optimizer_rule(*common::parse_strict(
      R"({"extra":0,"action":{"value":"off","key":"k","file":"f","type":"set_option"},"applies_up_to":"low","reason":"r","id":"i"})"));
  EXPECT_EQ(
      common::write_compact(to_json(rule)),
      R"({"id":"i","reason":"r","applies_up_to":"low","action":{"type":"set_option","file":"f","key":"k","value":"off"}})");
}

}  // namespace
}  // namespace orvane::modpack
