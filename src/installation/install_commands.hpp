#pragma once
// The commands that install, update, repair and report on the installation.

#include "installation/install_services.hpp"
#include "core/command_registry.hpp"

namespace orvane::installation {

inline constexpr const char* legal_required_text = "acceptation des conditions requise";
inline constexpr const char* no_install_text = "aucune installation";

// Registers install_or_update, repair, install_status, list_versions and open_install_dir. The services must
// outlive the registry.
void register_install_commands(core::CommandRegistry& registry, const InstallServices& services);

}  // namespace orvane::installation
