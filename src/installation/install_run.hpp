#pragma once
// The installation core: one run brings the game folder to the state that the hub's signed
// modpack manifest describes (the vanilla game and its Java runtime, the NeoForge loader and
// the pack's own files), saving the install record at fixed points so that an interrupted
// run leaves a record the next run continues from.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/command_error.hpp"
#include "installation/install_services.hpp"

namespace orvane::core {
struct App;
}  // namespace orvane::core

namespace orvane::installation {

inline constexpr const char* install_marker_name = ".orvane-install";
inline constexpr const char* install_marker_text = "Dossier gere par Orvane Valtrek Launcher\n";

struct InstallOutcome {
  std::string version;
  // Manifest paths that the repair verification found missing or altered, in manifest
  // order; empty unless repairing.
  std::vector<std::string> repaired;
};

// The folder a new installation goes into for the folder the player chose: the folder
// itself when it is missing, empty or already marked as an installation, else its subfolder
// "Orvane Valtrek" under the same conditions. Refuses a path that is not absolute with
// "choisissez un dossier complet (chemin absolu)", and a subfolder that is neither with "le
// dossier {subfolder} existe déjà et n'est pas vide".
[[nodiscard]] common::Result<std::filesystem::path> new_install_root(const std::filesystem::path& chosen);

// Runs the installation: manifest (the version asked, else the newest), record (an existing
// one keeps its root; `install_dir` only roots a new one), downgrade guard when no version
// was asked, the repair verification when `repair`, the vanilla game, save, the marker and
// the loader, save, the pack files (saved after each), orphans removed, version and
// optional mods set, final save. "install-progress" events go through `app`. Stops at the
// first failing step; nothing is undone. Blocks the calling thread.
[[nodiscard]] common::Result<InstallOutcome> run_install(core::App& app, const InstallServices& services,
                                                         const std::filesystem::path& install_dir,
                                                         const std::optional<std::string>& version, bool repair);

}  // namespace orvane::installation
