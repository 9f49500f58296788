#pragma once
// The support room's commands: `export_logs` (the support archive of the installation, shown
// selected in the file manager) and `take_support_request` (the pending support link's
// request, taken once).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/command_error.hpp"
#include "core/command_registry.hpp"
#include "support/support_archive.hpp"
#include "support/support_link.hpp"

namespace orvane::support {

// Every token the launcher holds now: the signed-in player's Minecraft access token, the
// game bridge's session token and the attestation tokens it handed to games. An export
// masks them all wherever they occur. The assembly answers it from where each one lives.
class LauncherTokens {
 public:
  virtual ~LauncherTokens() = default;
  [[nodiscard]] virtual std::vector<std::string> tokens() const = 0;
};

struct SupportServices {
  SupportArchiveServices archive;
  SupportRequestSlot& requests;
  const LauncherTokens& tokens;
  // Shows the finished archive; whether the file manager or the folder opened (a failure is
  // otherwise ignored).
  std::function<bool(const std::filesystem::path&)> reveal;
};

// The process's own: the system clock, the last launch, the Downloads and data folders,
// the pending request and the file manager, with the tokens the assembly gives.
[[nodiscard]] SupportServices system_support_services(const LauncherTokens& tokens);

inline constexpr const char* export_running_text = "un export des journaux est déjà en cours";

// The body of `export_logs`: {"path": the archive's path, "shown": whether it was shown in the
// file manager}, so that the page says the folder opened only when it did. Fails with "aucune
// installation", the install record's error, `export_running_text` while another export
// runs, or the errors of `build_support_archive`. The player comes from the session, the
// secrets from `SupportServices::tokens`.
[[nodiscard]] common::Result<std::string> export_logs(core::App& app, const SupportServices& services);

// Registers export_logs and take_support_request.
void register_support_commands(core::CommandRegistry& registry, SupportServices services);

}  // namespace orvane::support
