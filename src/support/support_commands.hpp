#pragma once
// The support room's commands: `export_logs` (the support archive of the installation, shown
// selected in the file manager) and `take_support_request` (the pending support link's
// request, taken once).

#include <filesystem>
#include <functional>

#include "common/command_error.hpp"
#include "core/command_registry.hpp"
#include "support/support_archive.hpp"
#include "support/support_link.hpp"

namespace orvane::support {

struct SupportServices {
  SupportArchiveServices archive;
  SupportRequestSlot& requests;
  // Shows the finished archive; whether the file manager or the folder opened (a failure is
  // otherwise ignored).
  std::function<bool(const std::filesystem::path&)> reveal;
};

// The process's own: the system clock, the last launch, the Downloads and data folders,
// the pending request and the file manager.
[[nodiscard]] SupportServices system_support_services();

inline constexpr const char* export_running_text = "un export des journaux est déjà en cours";

// The body of `export_logs`: {"path": the archive's path, "shown": whether it was shown in the
// file manager}, so that the page says the folder opened only when it did. Fails with "aucune
// installation", the install record's error, `export_running_text` while another export
// runs, or the errors of `build_support_archive`.
[[nodiscard]] common::Result<std::string> export_logs(core::App& app, const SupportServices& services);

// Registers export_logs and take_support_request.
void register_support_commands(core::CommandRegistry& registry, SupportServices services);

}  // namespace orvane::support
