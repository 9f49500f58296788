#pragma once
// The bridge's commands, which every window may call: `bridge_send` and `bridge_state`.

#include <memory>

#include "bridge/bridge.hpp"
#include "core/command_registry.hpp"

namespace orvane::bridge {

void register_bridge_commands(core::CommandRegistry& registry, std::shared_ptr<Bridge> bridge);

}  // namespace orvane::bridge
