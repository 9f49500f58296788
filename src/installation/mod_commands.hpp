#pragma once
// The commands over the pack's optional mods and the foreign jars of the mods folder.

#include "installation/install_services.hpp"
#include "core/command_registry.hpp"

namespace orvane::installation {

// Registers optional_mods, set_mod_enabled and remove_foreign_mods. The services must
// outlive the registry.
void register_mod_commands(core::CommandRegistry& registry, const InstallServices& services);

}  // namespace orvane::installation
