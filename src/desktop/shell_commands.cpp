/*
 * Answers four page commands that need no state of their own. Each handler fetches one value, from
 * the hardware probe, the platform's folders or the current settings, and wraps it as a JSON
 * result. Nothing is kept between calls, so each answer reflects the moment of its call.
 */
#include "desktop/shell_commands.hpp"

#include "common/json_write.hpp"
#include "common/settings.hpp"
#include "launch/game_memory.hpp"
#include "platform/folders.hpp"
#include "platform/hardware.hpp"

namespace orvane::desktop {
namespace {

common::Result<std::string> system_profile(const core::CommandContext&) {
  return core::json_result(platform::to_json(platform::probe_hardware()));
}

common::Result<std::string> recommended_ram(const core::CommandContext& call) {
  const auto total = platform::probe_hardware().total_ram_mb;
  // The probe supplies the total and the caller the `minMb` argument; both are in megabytes.
  return core::json_result(launch::recommended_ram_mb(total, call.args.u64("minMb")));
}

common::Result<std::string> default_install_dir(const core::CommandContext&) {
  auto local = platform::local_app_data_folder();
  if (!local) return common::fail_message("dossier local introuvable");
  // The path is only computed here, the folder is not created. It passes through utf8_lossy
  // because a Linux path may hold bytes that are not UTF-8, which JSON text cannot carry.
  return core::json_result(common::utf8_lossy((*local / "Orvane Valtrek").string()));
}

// The operator's web domain, which the page's news links and web-shop button must stay on.
common::Result<std::string> operator_domain(const core::CommandContext&) {
  return core::json_result(common::current_settings()->operator_domain);
}

}  // namespace

void register_shell_commands(core::CommandRegistry& registry) {
  registry.add("system_profile", system_profile);
  registry.add("recommended_ram", recommended_ram);
  registry.add("default_install_dir", default_install_dir);
  registry.add("operator_domain", operator_domain);
}

}  // namespace orvane::desktop
