/*
 * Builds the environment of the started game by filtering the inherited entries first and
 * appending the launch's values after, so a stale value cannot stand beside a new one.
 */
#include "launch/game_environment.hpp"

#include <array>
#include <string_view>

extern char** environ;

namespace orvane::launch {
namespace {

constexpr std::array<std::string_view, 3> launch_variables{"ORVANE_ATTESTATION", "ORVANE_PACK_VERSION",
                                                           "ORVANE_BRIDGE"};

// The whole name must match: "ORVANE_BRIDGE=1:x" is dropped, "ORVANE_BRIDGE_X=1" stays, and an
// entry without '=' is compared in full.
bool is_launch_variable(std::string_view entry) {
  const std::string_view name = entry.substr(0, entry.find('='));
  for (const auto variable : launch_variables)
    if (name == variable) return true;
  return false;
}

}  // namespace

std::vector<std::string> game_environment(const std::vector<std::string>& inherited, const GameVariables& variables) {
  std::vector<std::string> environment;
  for (const auto& entry : inherited)
    if (!is_launch_variable(entry)) environment.push_back(entry);
  if (variables.attestation) environment.push_back("ORVANE_ATTESTATION=" + *variables.attestation);
  if (variables.pack_version) environment.push_back("ORVANE_PACK_VERSION=" + *variables.pack_version);
  if (variables.bridge)
    environment.push_back("ORVANE_BRIDGE=" + std::to_string(variables.bridge->port) + ":" + variables.bridge->token);
  return environment;
}

std::vector<std::string> launcher_environment() {
  std::vector<std::string> entries;
  // The system's array ends with a null pointer; the strings are copied, so later changes to the
  // environment leave the result alone.
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace orvane::launch
