/*
 * Collects the list afresh on each call, so a newly gained token is included and an absent session
 * or endpoint adds nothing.
 */
#include "assembly/launcher_tokens.hpp"

namespace orvane::assembly {

std::vector<std::string> ProductTokens::tokens() const {
  std::vector<std::string> tokens;
  if (const auto session = app_.session.get()) tokens.push_back(session->access_token);
  if (app_.bridge_endpoint) tokens.push_back(app_.bridge_endpoint->token);
  for (auto& handed : handed_.all()) tokens.push_back(std::move(handed));
  return tokens;
}

}  // namespace orvane::assembly
