#pragma once
// The game's environment: the launcher's own, without any ORVANE_ATTESTATION,
// ORVANE_PACK_VERSION or ORVANE_BRIDGE it inherited (a game started without attestation or
// bridge must not receive stale ones), plus the launch's values, each only when it has one.

#include <optional>
#include <string>
#include <vector>

#include "core/bridge_endpoint.hpp"

namespace orvane::launch {

struct GameVariables {
  std::optional<std::string> attestation;
  std::optional<std::string> pack_version;
  std::optional<core::BridgeEndpoint> bridge;
};

// `inherited` holds "NAME=value" entries.
[[nodiscard]] std::vector<std::string> game_environment(const std::vector<std::string>& inherited,
                                                        const GameVariables& variables);

// The launcher's own environment as "NAME=value" entries.
[[nodiscard]] std::vector<std::string> launcher_environment();

}  // namespace orvane::launch
