/*
 * Turns the conditional entries of a profile into plain strings for one launch. A rule list is
 * folded in order into a single yes or no, and an argument list puts each of its object entries
 * through that same fold before taking the value. The strings that come out still carry their
 * placeholders, which a separate pass fills from a table. Nothing here keeps state, and types are
 * tested before a value is read.
 */
#include "launch/launch_arguments.hpp"

#include "minecraft/rules.hpp"

namespace orvane::launch {
namespace {

using common::Json;

enum class RuleEffect { none, allow, deny };

// The member `key` of an object, or nullptr.
const Json* member(const Json& object, const char* key) { return object.contains(key) ? &object.at(key) : nullptr; }

bool is_text(const Json* value) { return value != nullptr && value->is_string(); }

// `none` is not a refusal: it leaves the answer of the earlier rules standing, while `deny`
// overwrites it.
RuleEffect rule_effect(const Json& rule, const platform::Platform& platform) {
  if (!rule.is_object() || rule.empty()) return RuleEffect::deny;
  if (rule.contains("features")) return RuleEffect::none;
  if (const Json* os = member(rule, "os"); os != nullptr && os->is_object() && !os->empty()) {
    const Json* name = member(*os, "name");
    if (is_text(name) && name->get<std::string>() != platform.os_name) return RuleEffect::none;
    const Json* arch = member(*os, "arch");
    if (is_text(arch) && !minecraft::arch_matches(platform::current_arch_name, arch->get<std::string>()))
      return RuleEffect::none;
  }
  const Json* action = member(rule, "action");
  const bool allows = is_text(action) && action->get<std::string>() == "allow";
  return allows ? RuleEffect::allow : RuleEffect::deny;
}

}  // namespace

bool launch_rules_allow(const std::vector<Json>& rules, const platform::Platform& platform) {
  bool allowed = false;
  for (const Json& rule : rules) {
    const RuleEffect effect = rule_effect(rule, platform);
    // The last applying rule wins. With [allow, deny when os name is "osx"], a platform named
    // "osx" ends at false, while on another name the second rule gives none and the first one's
    // true stays.
    if (effect != RuleEffect::none) allowed = effect == RuleEffect::allow;
  }
  return allowed;
}

std::vector<std::string> collect_arguments(const std::vector<Json>& entries, const platform::Platform& platform) {
  std::vector<std::string> texts;
  for (const Json& entry : entries) {
    if (entry.is_string()) {
      texts.push_back(entry.get<std::string>());
      continue;
    }
    if (!entry.is_object() || entry.empty()) continue;
    const Json* rules = member(entry, "rules");
    // An object without a `rules` list gets an empty list here, which the fold refuses, so its
    // value is dropped.
    const std::vector<Json> rule_list =
        rules != nullptr && rules->is_array() ? rules->get<std::vector<Json>>() : std::vector<Json>{};
    if (!launch_rules_allow(rule_list, platform)) continue;
    const Json* value = member(entry, "value");
    if (value == nullptr) continue;
    if (value->is_string()) {
      texts.push_back(value->get<std::string>());
    } else if (value->is_array()) {
      for (const Json& item : *value)
        if (item.is_string()) texts.push_back(item.get<std::string>());
    }
  }
  return texts;
}

std::string substitute_placeholders(std::string_view text, const PlaceholderTable& table) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find("${", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 2);
    if (close == std::string_view::npos) break;
    // For "${x${name}" the key is first "x${name", which is unknown; the search resumes after the
    // first "${" and then finds "${name}".
    const std::string_view key = text.substr(open + 2, close - open - 2);
    const auto* value = [&]() -> const std::string* {
      // When a key stands twice in the table, its first pair is used.
      for (const auto& [name, replacement] : table)
        if (name == key) return &replacement;
      return nullptr;
    }();
    out.append(text.substr(at, open - at));
    if (value != nullptr) {
      out += *value;
      at = close + 1;
    } else {
      // Not a known key: keep "${" and look again from the next character, so that a
      // known placeholder inside the unknown one's text is still found.
      out += "${";
      at = open + 2;
    }
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace orvane::launch
