#pragma once
// The small commands that the dispatcher serves itself or that are one call into another
// module: the hardware profile, the memory recommendation, the default install folder and the operator's web domain.

#include "core/command_registry.hpp"

namespace orvane::desktop {

void register_shell_commands(core::CommandRegistry& registry);

}  // namespace orvane::desktop
