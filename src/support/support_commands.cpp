/*
 * Answers the page's two support commands. An export finds the installation's root through the
 * install record, gathers the secrets and the signed-in player, then builds the archive and
 * reveals it; the first step that fails ends the chain with its own error. The other command
 * empties the pending request's slot. Both handlers share one set of services, and the objects it
 * refers to must outlive the registry.
 */
#include "support/support_commands.hpp"

#include <memory>
#include <mutex>

#include "common/json_write.hpp"
#include "core/app.hpp"
#include "core/data_folder.hpp"
#include "install_record/record_store.hpp"
#include "platform/folders.hpp"
#include "platform/opener.hpp"

namespace orvane::support {
namespace {

namespace fs = std::filesystem;

// One export at a time: two in the same second would write the same archive.
std::mutex export_mutex;

common::Result<fs::path> installation_root() {
  auto path = core::install_json_path();
  if (!path) return common::fail(std::move(path).error());
  auto record = install_record::load_install_record(*path);
  if (!record) return common::fail(std::move(record).error());
  // Two layers to unwrap: a failed load keeps its own error, while a successful one may still hold
  // no record.
  if (!*record) return common::fail_message("aucune installation");
  return (*record)->root;
}

}  // namespace

SupportServices system_support_services(const LauncherTokens& tokens) {
  return SupportServices{
      .archive = {.clock = common::system_wall_clock(),
                  .launches = launch::last_launch(),
                  .downloads_folder = platform::downloads_folder,
                  .data_folder = core::app_data_dir},
      .requests = pending_support_request(),
      .tokens = tokens,
      .reveal = [](const fs::path& archive) { return platform::reveal_file(archive).has_value(); },
  };
}

common::Result<std::string> export_logs(core::App& app, const SupportServices& services) {
  auto root = installation_root();
  if (!root) return common::fail(std::move(root).error());
  SupportArchiveInput input{.root = std::move(*root), .secrets = services.tokens.tokens(), .player = std::nullopt};
  if (const auto session = app.session.get()) input.player.emplace(session->name, session->uuid);
  // Tried, not waited for, so a second call is refused at once; the lock lasts until the function
  // returns and so covers the reveal too.
  const std::unique_lock running(export_mutex, std::try_to_lock);
  if (!running.owns_lock()) return common::fail_message(export_running_text);
  auto archive = build_support_archive(input, services.archive);
  if (!archive) return common::fail(std::move(archive).error());
  common::OrderedJson answer;
  answer["path"] = common::utf8_lossy(archive->string());
  // A failed reveal only makes this false: the archive exists by now, and its path is still
  // answered.
  answer["shown"] = services.reveal(*archive);
  return core::json_result(answer);
}

void register_support_commands(core::CommandRegistry& registry, SupportServices services) {
  // Shared, so that the services live as long as either handler does after this function returns.
  auto shared = std::make_shared<SupportServices>(std::move(services));
  registry.add("export_logs", [shared](const core::CommandContext& call) { return export_logs(call.app, *shared); });
  registry.add("take_support_request", [shared](const core::CommandContext&) -> common::Result<std::string> {
    const auto request = shared->requests.take();
    return request ? support_request_json(*request) : core::json_null();
  });
}

}  // namespace orvane::support
