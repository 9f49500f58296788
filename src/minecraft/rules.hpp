#pragma once
// Which libraries of a version file belong to an installation for one platform, and how
// architecture names in rules compare with the current one.

#include <optional>
#include <string_view>
#include <vector>

#include "minecraft/metadata.hpp"
#include "platform/platform.hpp"

namespace orvane::minecraft {

// True when the library with these rules is wanted on `platform` (architecture
// `platform::current_arch_name`): no rules means wanted, an empty list means not wanted,
// otherwise the last rule that applies decides ("allow" exactly allows, any other action
// denies) and no applying rule means not wanted. A rule applies when its os name is absent
// or equals the platform's name (case counts) and its arch is absent or `arch_matches`.
[[nodiscard]] bool rules_allow(const std::optional<std::vector<Rule>>& rules, const platform::Platform& platform);

// Whether `rule_arch` ("x86", "x86_64", "amd64", "aarch64", "arm64"; exact spelling) stands
// for the architecture named exactly `current` ("x86", "x86_64" or "aarch64"). The current
// name itself is not an alias.
[[nodiscard]] bool arch_matches(std::string_view current, std::string_view rule_arch);

}  // namespace orvane::minecraft
