#pragma once
// The commands over the pack's optional mods and the foreign jars of the mods folder.

#include "lib/command_registry.hpp"
#include "lib/install_services.hpp"

namespace orvane::lib {

// Registers optional_mods, set_mod_enabled and remove_foreign_mods. The services must
// outlive the registry.
void register_mod_commands(CommandRegistry& registry, const InstallServices& services);

}  // namespace orvane::lib
