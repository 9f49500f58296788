/*
 * Runs preview_optimization against a manifest published by a fake hub and compares the compact
 * JSON it returns. The tier comes from a lambda, so the results do not depend on the machine
 * running the tests. Each publish replaces the manifest that the next preview reads.
 */
#include "modpack/optimization_preview.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_hub.hpp"

namespace orvane::modpack {
namespace {

using platform::HardwareTier;

// Mixes the accepted spellings: a rule as object or array, a tier as a string or as an object with
// a null member, and action members out of order. The expected output is the same canonical form
// for all three.
const std::string rules =
    R"([{"id":"a","reason":"r","applies_up_to":"low","action":{"type":"disable_mod","mod_id":"m"}},)"
    R"({"id":"b","reason":"r","applies_up_to":{"high":null},"action":{"file":"f","key":"k","value":"v","type":"set_option"},"extra":1},)"
    R"(["c","r","medium",["disable_mod","n"]]])";

class OptimizationPreview : public ::testing::Test {
 protected:
  void SetUp() override { hub.use_in_settings(); }
  void publish(std::optional<std::string> optimizer_rules) {
    testing::FakeManifest manifest;
    manifest.optimizer_rules_json = std::move(optimizer_rules);
    hub.publish(manifest);
  }
  // Declared before hub, which is built from it and must be destroyed first.
  testing::FakeHttpsServer server;
  testing::FakeHub hub{server};
};

TEST_F(OptimizationPreview, KeepsTheRulesOfTheMachinesTierInManifestOrder) {
  publish(rules);
  const auto low = preview_optimization([] { return HardwareTier::low; });
  ASSERT_TRUE(low) << low.error().display();
  EXPECT_EQ(
      *low,
      R"({"tier":"low","applied":[)"
      R"({"id":"a","reason":"r","applies_up_to":"low","action":{"type":"disable_mod","mod_id":"m"}},)"
      R"({"id":"b","reason":"r","applies_up_to":"high","action":{"type":"set_option","file":"f","key":"k","value":"v"}},)"
      R"({"id":"c","reason":"r","applies_up_to":"medium","action":{"type":"disable_mod","mod_id":"n"}}]})");
  // A rule applies up to and including its tier: a stops at low and c at medium, so b alone is
  // left for high.
  const auto high = preview_optimization([] { return HardwareTier::high; });
  ASSERT_TRUE(high);
  EXPECT_EQ(common::Json::parse(*high)["applied"].size(), 1u);
  EXPECT_EQ(common::Json::parse(*high)["applied"][0]["id"], "b");
}

TEST_F(OptimizationPreview, NoRulesGiveAnEmptyListAndABadRuleFailsTheManifest) {
  publish(std::nullopt);
  EXPECT_EQ(preview_optimization([] { return HardwareTier::medium; }).value(), R"({"tier":"medium","applied":[]})");
  // In turn: a tier in the wrong case, an unknown tier, and a number where the option's value must
  // be a string.
  for (const char* bad : {R"([{"id":"a","reason":"r","applies_up_to":"Medium","action":["disable_mod","m"]}])",
                          R"([{"id":"a","reason":"r","applies_up_to":"ultra","action":["disable_mod","m"]}])",
                          R"([{"id":"a","reason":"r","applies_up_to":"low","action":["set_option","f","k",1]}])"}) {
    publish(bad);
    const auto preview = preview_optimization([] { return HardwareTier::low; });
    ASSERT_FALSE(preview) << bad;
    EXPECT_TRUE(preview.error().display().starts_with("manifest invalide (")) << preview.error().display();
  }
}

}  // namespace
}  // namespace orvane::modpack
