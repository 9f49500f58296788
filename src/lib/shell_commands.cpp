/*
 * Answers three small page requests from the machine's hardware and folders. The memory formula
 * stands apart from the probe, so it can be computed for any given size.
 */
#include "lib/shell_commands.hpp"

#include <algorithm>

#include "common/json_write.hpp"
#include "launch/hardware.hpp"
#include "platform/folders.hpp"

namespace orvane::lib {
namespace {

// Plain unsigned subtraction would wrap to a huge number on machines smaller than the amount
// reserved.
std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

common::Result<std::string> system_profile(const CommandContext&) {
  return json_result(launch::to_json(launch::probe_hardware()));
}

common::Result<std::string> recommended_ram(const CommandContext& call) {
  const auto total = launch::probe_hardware().total_ram_mb;
  return json_result(recommended_ram_mb(total, call.args.u64("minMb")));
}

common::Result<std::string> default_install_dir(const CommandContext&) {
  auto local = platform::local_app_data_folder();
  if (!local) return common::fail_message("dossier local introuvable");
  return json_result(common::utf8_lossy((*local / "Orvane Valtrek").string()));
}

}  // namespace

// The upper bound is applied last, so it wins over `min_mb`. With 4096 in total and a minimum of
// 4096, the proposal is 1024, the minimum raises it to 4096 and the bound cuts it to 2048. With
// 16384 and 4096 the result is 8192, half the total.
std::uint64_t recommended_ram_mb(std::uint64_t total_mb, std::uint64_t min_mb) {
  const std::uint64_t upper = std::max<std::uint64_t>(saturating_sub(total_mb, 2048), 2048);
  const std::uint64_t proposal = std::min({total_mb / 2, saturating_sub(total_mb, 3072), std::uint64_t{10240}});
  return std::min(upper, std::max(proposal, min_mb));
}

void register_shell_commands(CommandRegistry& registry) {
  registry.add("system_profile", system_profile);
  registry.add("recommended_ram", recommended_ram);
  registry.add("default_install_dir", default_install_dir);
}

}  // namespace orvane::lib
