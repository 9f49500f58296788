#pragma once
// The optimisation preview: the rules of the newest signed manifest that apply to this
// machine's hardware tier. Nothing of a rule is carried out; the page only lists them.

#include <functional>
#include <string>
#include <vector>

#include "common/command_error.hpp"
#include "core/command_registry.hpp"
#include "modpack/optimizer_rule.hpp"
#include "platform/hardware.hpp"

namespace orvane::modpack {

// The rules, in manifest order, whose `applies_up_to` is not below `tier`.
[[nodiscard]] std::vector<OptimizerRule> rules_for_tier(const std::vector<OptimizerRule>& rules,
                                                        platform::HardwareTier tier);

// {tier, applied}, compact.
[[nodiscard]] std::string optimization_preview_json(platform::HardwareTier tier,
                                                    const std::vector<OptimizerRule>& applied);

// The body of `preview_optimization`: fetches and verifies the newest manifest, measures the
// machine with `tier` and answers the preview; fails with the client's network error or the
// manifest fetch's error, unchanged.
[[nodiscard]] common::Result<std::string> preview_optimization(const std::function<platform::HardwareTier()>& tier);

// Registers preview_optimization over the machine's own hardware profile.
void register_optimization_commands(core::CommandRegistry& registry);

}  // namespace orvane::modpack
