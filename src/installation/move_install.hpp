#pragma once
// Moving the installation folder: a rename on the same volume, otherwise a copy with
// "move-progress" events, the record pointed at the new folder, then the old one deleted.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "common/command_error.hpp"
#include "installation/install_services.hpp"
#include "installation/move_plan.hpp"
#include "core/command_registry.hpp"

namespace orvane::installation {

inline constexpr const char* move_progress_event = "move-progress";

using CopyProgress = std::function<void(std::uint64_t done)>;

// Copies the tree below `from` into `to` (created with its parents): folders with their
// modes, regular files with their contents and modes (the size of each copy checked,
// "copie incomplète : {path}" otherwise), symbolic links as links; FIFOs, sockets and
// devices are skipped. `done` grows by each file's bytes and `progress` hears it. The first
// failure ends the copy with its io error.
[[nodiscard]] common::Status copy_tree(const std::filesystem::path& from, const std::filesystem::path& to,
                                       std::uint64_t& done, const CopyProgress& progress);

// Carries out `plan` for the installation at `current`: the space check ("espace insuffisant
// : {needed} Go nécessaires, {free} Go libres", 500 MiB of margin), the target's parent
// created and an empty target removed, then a rename (an access, permission or busy refusal
// is "un fichier de l'installation est utilisé : ...") or a copy, whose failure removes the
// partial copy: "déplacement annulé, rien n'a été modifié : {reason}".
[[nodiscard]] common::Status execute_move(const std::filesystem::path& current, const MovePlan& plan,
                                          const CopyProgress& progress);

// Registers move_plan and move_install. The services must outlive the registry.
void register_move_commands(core::CommandRegistry& registry, const InstallServices& services);

}  // namespace orvane::installation
