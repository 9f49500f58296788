/*
 * Connects the page's installation commands to the install run, the record store and the hub. The
 * two that change the installation refuse while the game runs, then hold the operation lease
 * across the whole of `run_install`, and queue a telemetry event with its result. The other three
 * take no lease: two read the stored record and one asks the hub. Failures travel back as the
 * error of a `Result`.
 */
#include "installation/install_commands.hpp"

#include "common/json_write.hpp"
#include "common/url.hpp"
#include "install_record/record_store.hpp"
#include "installation/folder_argument.hpp"
#include "installation/install_run.hpp"
#include "legal/legal.hpp"
#include "core/data_folder.hpp"
#include "core/operation_guard.hpp"
#include "modpack/hub_manifest.hpp"

namespace orvane::installation {
namespace {

using common::fail;
using common::fail_message;
using common::Result;

constexpr const char* game_running_text = "fermez le jeu avant de modifier l'installation";

// Answers at two levels: an error means that the path or the record could not be had, an empty
// optional that nothing is installed. Callers test both before reading the record.
Result<std::optional<install_record::InstallRecord>> load_record() {
  auto path = core::install_json_path();
  if (!path) return fail(std::move(path).error());
  return install_record::load_install_record(*path);
}

Result<std::string> install_or_update(const core::CommandContext& call, const InstallServices& services) {
  if (!legal::read_legal_record()) return fail_message(legal_required_text);
  if (services.game.is_game_running()) return fail_message(game_running_text);
  const auto lease = core::try_begin_operation();
  if (!lease) return fail_message(core::operation_busy_text);

  // A refused folder returns before `run_install`, so it queues no "install_error" event.
  auto install_dir = folder_argument(call.args.text("installDir"));
  if (!install_dir) return fail(std::move(install_dir).error());

  // With no version from the page, the run takes the newest manifest and applies its downgrade
  // guard.
  auto outcome = run_install(call.app, services, *install_dir, call.args.optional_text("version"), false);
  if (!outcome) {
    // Classified before the return below moves the error away.
    services.telemetry->queue_event("install_error", std::string(telemetry::classify_error(outcome.error())),
                                    std::nullopt);
    return fail(std::move(outcome).error());
  }
  services.telemetry->queue_event("install_ok", std::nullopt, outcome->version);
  return core::json_result(outcome->version);
}

Result<std::string> repair(const core::CommandContext& call, const InstallServices& services) {
  if (services.game.is_game_running()) return fail_message(game_running_text);
  const auto lease = core::try_begin_operation();
  if (!lease) return fail_message(core::operation_busy_text);
  // Read only once the lease is held, so no other leased operation can change the record between
  // this read and the run.
  auto record = load_record();
  if (!record) return fail(std::move(record).error());
  if (!*record) return fail_message(no_install_text);

  // A record at 1.4.0 is repaired against the 1.4.0 manifest even when 1.5.0 is out; a record
  // without a version is repaired to the newest.
  const auto& version = (*record)->modpack_version;
  auto outcome = run_install(call.app, services, (*record)->root, version, true);
  services.telemetry->queue_event(
      "repair", outcome ? std::nullopt : std::optional(std::string(telemetry::classify_error(outcome.error()))),
      version);
  if (!outcome) return fail(std::move(outcome).error());
  return core::json_result(outcome->repaired);
}

Result<std::string> install_status(const core::CommandContext&) {
  auto record = load_record();
  if (!record) return fail(std::move(record).error());
  if (!*record) return core::json_null();
  const auto& found = **record;
  common::OrderedJson status;
  // A path may hold bytes that are not UTF-8, which JSON text cannot carry.
  status["root"] = common::utf8_lossy(found.root.string());
  // A record without a version gives a null here, not a missing field.
  status["version"] = found.modpack_version ? common::OrderedJson(*found.modpack_version) : common::OrderedJson();
  status["complete"] = found.launch.has_value();
  return core::json_result(status);
}

Result<std::string> open_install_dir(const InstallServices& services) {
  auto record = load_record();
  if (!record) return fail(std::move(record).error());
  if (!*record) return fail_message(no_install_text);
  if (auto opened = services.opener->open_folder((*record)->root); !opened) return fail(std::move(opened).error());
  return core::json_null();
}

Result<std::string> list_versions(const core::CommandContext&) {
  auto client = common::http_client();
  if (!client) return fail(std::move(client).error());
  auto versions = modpack::fetch_versions(*client, common::hub_base_url());
  if (!versions) return fail(std::move(versions).error());
  return modpack::write_versions_list(*versions);
}

}  // namespace

void register_install_commands(core::CommandRegistry& registry, const InstallServices& services) {
  registry.add("install_or_update",
               [&services](const core::CommandContext& call) { return install_or_update(call, services); });
  registry.add("repair", [&services](const core::CommandContext& call) { return repair(call, services); });
  registry.add("install_status", install_status);
  registry.add("list_versions", list_versions);
  registry.add("open_install_dir", [&services](const core::CommandContext&) { return open_install_dir(services); });
}

}  // namespace orvane::installation
