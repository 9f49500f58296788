#pragma once
// The tokens the support archive masks, each read from where it lives: the session's access
// token, the bridge's session token and the attestation tokens the launch handed to games.

#include <string>
#include <vector>

#include "core/app.hpp"
#include "launch/handed_tokens.hpp"
#include "support/support_commands.hpp"

namespace orvane::assembly {

class ProductTokens final : public support::LauncherTokens {
 public:
  ProductTokens(const core::App& app, const launch::HandedTokens& handed) : app_(app), handed_(handed) {}
  [[nodiscard]] std::vector<std::string> tokens() const override;

 private:
  const core::App& app_;
  const launch::HandedTokens& handed_;
};

}  // namespace orvane::assembly
