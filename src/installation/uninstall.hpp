#pragma once
// Removing what the launcher installed, working from the install record.

#include <cstdint>
#include <string>
#include <vector>

#include "common/command_error.hpp"
#include "install_record/install_record.hpp"
#include "installation/install_services.hpp"
#include "core/command_registry.hpp"

namespace orvane::installation {

struct UninstallReport {
  std::uint64_t removed_files = 0;
  std::uint64_t kept_user_data = 0;
  std::uint64_t removed_dirs = 0;
  std::vector<std::string> errors;  // in the order the failures happened
};

// Removes the installation at the record's root, only when that root is an absolute path
// below the top of the file system naming a folder (not a link) that holds the marker as a
// file; otherwise nothing is removed and the call fails with "le dossier {root} n'est pas
// une installation du launcher : rien n'a été supprimé" (a root that no longer exists
// gives an empty report). Then: the owned folders whole, every recorded file (never a
// folder) except "user_data" ones unless `purge_user_data`, the folders those files leave
// empty (deepest first), and the root: whole when purging, otherwise only when nothing but
// the marker is left in it (the marker stays with a kept folder). No symbolic link is
// followed: a link is removed as a link, and a path with a link on its way is left alone
// as not being part of the installation. A recorded path refused by `safe_join`, or empty,
// is reported as "chemin refusé: {path}" and nothing is removed for it; a failed removal as
// "{path}: {reason}". Never stops early.
[[nodiscard]] common::Result<UninstallReport> remove_installation(const install_record::InstallRecord& record,
                                                                  bool purge_user_data);

// Registers uninstall: refuses while a game runs ("fermez le jeu avant de désinstaller")
// or another operation holds the guard, removes the installation (a refused root is the
// command's error) and deletes "install.json" only when no error was reported.
void register_uninstall_command(core::CommandRegistry& registry, const InstallServices& services);

}  // namespace orvane::installation
