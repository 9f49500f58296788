#include "desktop/shell_commands.hpp"

#include "common/json_write.hpp"
#include "launch/game_memory.hpp"
#include "platform/folders.hpp"
#include "platform/hardware.hpp"

namespace orvane::desktop {
namespace {

common::Result<std::string> system_profile(const lib::CommandContext&) {
  return lib::json_result(platform::to_json(platform::probe_hardware()));
}

common::Result<std::string> recommended_ram(const lib::CommandContext& call) {
  const auto total = platform::probe_hardware().total_ram_mb;
  return lib::json_result(launch::recommended_ram_mb(total, call.args.u64("minMb")));
}

common::Result<std::string> default_install_dir(const lib::CommandContext&) {
  auto local = platform::local_app_data_folder();
  if (!local) return common::fail_message("dossier local introuvable");
  return lib::json_result(common::utf8_lossy((*local / "Orvane Valtrek").string()));
}

}  // namespace

void register_shell_commands(lib::CommandRegistry& registry) {
  registry.add("system_profile", system_profile);
  registry.add("recommended_ram", recommended_ram);
  registry.add("default_install_dir", default_install_dir);
}

}  // namespace orvane::desktop
