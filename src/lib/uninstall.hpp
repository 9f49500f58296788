#pragma once
// Removing what the launcher installed, working from the install record.

#include <cstdint>
#include <string>
#include <vector>

#include "common/command_error.hpp"
#include "install_record/install_record.hpp"
#include "lib/command_registry.hpp"
#include "lib/install_services.hpp"

namespace orvane::lib {

struct UninstallReport {
  std::uint64_t removed_files = 0;
  std::uint64_t kept_user_data = 0;
  std::uint64_t removed_dirs = 0;
  std::vector<std::string> errors;  // in the order the failures happened
};

// Removes the owned folders whole, every recorded file (with `unlink`, never a folder)
// except "user_data" ones unless `purge_user_data`, the folders those files leave empty
// (deepest first), and the root: whole only when purging, the marker was there before
// anything was removed and the root is not the top of a file system; otherwise only when
// empty. A recorded path refused by `safe_join` is reported as "chemin refusé: {path}" and
// nothing is removed for it; a failed removal as "{path}: {reason}". Never stops early.
[[nodiscard]] UninstallReport remove_installation(const install_record::InstallRecord& record, bool purge_user_data);

// Registers uninstall: refuses while a game runs ("fermez le jeu avant de désinstaller")
// or another operation holds the guard, removes the installation and deletes
// "install.json" only when no error was reported.
void register_uninstall_command(CommandRegistry& registry, const InstallServices& services);

}  // namespace orvane::lib
