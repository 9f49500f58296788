/*
 * Reports which optimizer rules of the hub's newest manifest would apply to this machine, without
 * applying them. The command fetches the manifest, determines the hardware tier, filters the rules
 * by it and returns both as compact JSON.
 */
#include "modpack/optimization_preview.hpp"

#include "common/http_client.hpp"
#include "common/json_write.hpp"
#include "common/url.hpp"
#include "modpack/hub_manifest.hpp"

namespace orvane::modpack {

std::vector<OptimizerRule> rules_for_tier(const std::vector<OptimizerRule>& rules, platform::HardwareTier tier) {
  std::vector<OptimizerRule> applied;
  // Relies on tiers being ordered from weakest to strongest: a rule is kept when its limit is the
  // machine's tier or a higher one. Manifest order is preserved.
  for (const auto& rule : rules)
    if (tier <= rule.applies_up_to) applied.push_back(rule);
  return applied;
}

std::string optimization_preview_json(platform::HardwareTier tier, const std::vector<OptimizerRule>& applied) {
  common::OrderedJson preview = common::OrderedJson::object();
  preview["tier"] = platform::tier_name(tier);
  // Set before the loop so that no matching rule gives [] instead of a missing member.
  preview["applied"] = common::OrderedJson::array();
  for (const auto& rule : applied) preview["applied"].push_back(to_json(rule));
  return common::write_compact(preview);
}

common::Result<std::string> preview_optimization(const std::function<platform::HardwareTier()>& tier) {
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  auto manifest = fetch_manifest(*client, common::hub_base_url(), std::nullopt);
  if (!manifest) return common::fail(std::move(manifest).error());
  // Called only once the manifest is there, so a failed fetch costs no probe, and called once, so
  // the reported tier is the one used for filtering.
  const platform::HardwareTier machine = tier();
  return optimization_preview_json(machine, rules_for_tier(manifest->optimizer_rules, machine));
}

void register_optimization_commands(core::CommandRegistry& registry) {
  registry.add("preview_optimization", [](const core::CommandContext&) {
    // The probe is passed in as a function, which lets other callers supply a fixed tier.
    return preview_optimization([] { return platform::probe_hardware().tier; });
  });
}

}  // namespace orvane::modpack
