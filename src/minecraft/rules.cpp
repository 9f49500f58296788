/*
 * Decides from a library's rules whether a platform wants it, comparing architectures through a
 * table of aliases.
 */
#include "minecraft/rules.hpp"

#include <array>
#include <utility>

namespace orvane::minecraft {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> arch_aliases{{
    {"x86", "x86"},
    {"x86_64", "x86_64"},
    {"amd64", "x86_64"},
    {"aarch64", "aarch64"},
    {"arm64", "aarch64"},
}};

bool rule_applies(const Rule& rule, const platform::Platform& platform) {
  if (!rule.os) return true;
  if (rule.os->name && *rule.os->name != platform.os_name) return false;
  if (rule.os->arch && !arch_matches(platform::current_arch_name, *rule.os->arch)) return false;
  return true;
}

}  // namespace

bool arch_matches(std::string_view current, std::string_view rule_arch) {
  // With `current` "x86_64", the rule name "amd64" matches; a name outside the table matches
  // nothing.
  for (const auto& [alias, arch] : arch_aliases)
    if (alias == rule_arch) return current == arch;
  return false;
}

bool rules_allow(const std::optional<std::vector<Rule>>& rules, const platform::Platform& platform) {
  if (!rules) return true;
  // Starts denied, and each applying rule overwrites the answer: "allow" for all, then "disallow"
  // for one system, ends denied only there.
  bool allowed = false;
  for (const Rule& rule : *rules)
    if (rule_applies(rule, platform)) allowed = rule.action == "allow";
  return allowed;
}

}  // namespace orvane::minecraft
