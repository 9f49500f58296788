/*
 * Lists the pack's optional mods, switches one of them on or off, and moves foreign jars out of
 * the mods folder. Each command starts from `load_stored`, which keeps the record together with
 * its path so that a change is saved back to the same place. The two commands that touch the game
 * folder take the operation lease before they load. Listing loads without it, and `fill_optional`
 * takes it only for the moment of saving a fetched list.
 */
#include "installation/mod_commands.hpp"

#include <cerrno>
#include <cstdio>

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/url.hpp"
#include "install_record/record_store.hpp"
#include "installation/install_commands.hpp"
#include "installation/mods_scan.hpp"
#include "core/data_folder.hpp"
#include "core/operation_guard.hpp"
#include "modpack/hub_manifest.hpp"
#include "modpack/mod_state.hpp"

namespace orvane::installation {
namespace fs = std::filesystem;
using common::fail;
using common::fail_message;
using common::Result;
using install_record::InstallRecord;

namespace {

// An empty `record` means that nothing is installed, which is not a load error.
struct StoredRecord {
  fs::path path;
  std::optional<InstallRecord> record;
};

Result<StoredRecord> load_stored() {
  auto path = core::install_json_path();
  if (!path) return fail(std::move(path).error());
  auto record = install_record::load_install_record(*path);
  if (!record) return fail(std::move(record).error());
  return StoredRecord{std::move(*path), std::move(*record)};
}

// Fills an empty optional list from the manifest of the installed version, once the loader
// step has run; a manifest that cannot be had leaves the list empty. The filled list is
// kept only under the operation guard, in the record as it is on disk by then: another
// operation may have moved or removed the installation while the manifest was fetched.
// While one runs, nothing is saved; the list is still answered.
common::Status fill_optional(StoredRecord& stored) {
  // The caller must have checked that there is a record. This is a reference, so the list filled
  // in below is what `optional_mods` then shows, whether or not it gets saved.
  InstallRecord& record = *stored.record;
  if (!record.optional.empty() || !record.launch) return {};
  auto client = common::http_client();
  if (!client) return fail(std::move(client).error());
  auto manifest = modpack::fetch_manifest(*client, common::hub_base_url(), record.modpack_version);
  if (!manifest) return {};
  record.optional = modpack::collect_optional_mods(manifest->files);
  if (record.optional.empty()) return {};

  const auto lease = core::try_begin_operation();
  if (!lease) return {};
  auto current = install_record::load_install_record(stored.path);
  // A record gone or unreadable by now is no error: the list in memory still answers the page.
  if (!current || !*current) return {};
  InstallRecord& fresh = **current;
  // If the list was fetched for 1.2.0 and an update to 1.3.0 finished meanwhile, saving it would
  // give the new version the old version's mods.
  if (!fresh.optional.empty() || !fresh.launch || fresh.modpack_version != record.modpack_version) return {};
  // Only this field is carried over. Saving `record` itself would undo whatever another operation
  // wrote during the fetch.
  fresh.optional = record.optional;
  return install_record::save_install_record(stored.path, fresh);
}

Result<std::string> optional_mods(const core::CommandContext&) {
  auto stored = load_stored();
  if (!stored) return fail(std::move(stored).error());
  if (!stored->record) return core::json_result(common::OrderedJson::array());
  if (auto filled = fill_optional(*stored); !filled) return fail(std::move(filled).error());

  common::OrderedJson views = common::OrderedJson::array();
  for (const auto& mod : stored->record->optional) {
    common::OrderedJson texts = common::OrderedJson::object();
    // Each value goes through its JSON text to become an `OrderedJson`.
    for (const auto& [key, value] : mod.info.extra) texts[key] = common::OrderedJson::parse(value.dump());
    common::OrderedJson view = common::OrderedJson::object();
    view["path"] = mod.path;
    view["id"] = mod.info.id;
    view["texts"] = std::move(texts);
    // The record lists the disabled mods, so a mod it does not name is enabled.
    view["enabled"] = !stored->record->disabled.contains(mod.path);
    views.push_back(std::move(view));
  }
  return core::json_result(views);
}

Result<std::string> set_mod_enabled(const core::CommandContext& call, const InstallServices& services) {
  if (services.game.is_game_running()) return fail_message("fermez le jeu avant de changer les mods");
  const auto lease = core::try_begin_operation();
  if (!lease) return fail_message(core::operation_busy_text);
  // Loaded under the lease, which is held past the save, so no other leased operation's change is
  // overwritten.
  auto stored = load_stored();
  if (!stored) return fail(std::move(stored).error());
  if (!stored->record) return fail_message(no_install_text);
  InstallRecord& record = *stored->record;

  const std::string path = call.args.text("path");
  // The path comes from the page and must equal that of a recorded optional mod; no other text
  // gets as far as `apply_mod_state`.
  const bool optional = std::ranges::any_of(record.optional, [&](const auto& mod) { return mod.path == path; });
  if (!optional) return fail_message("ce mod n'est pas facultatif");
  // The files change first and the record after: when this step fails, nothing is saved.
  if (auto applied = modpack::apply_mod_state(record, path, call.args.boolean("enabled")); !applied)
    return fail(std::move(applied).error());
  if (auto saved = install_record::save_install_record(stored->path, record); !saved)
    return fail(std::move(saved).error());
  return core::json_null();
}

Result<std::string> remove_foreign_mods(const core::CommandContext&) {
  const auto lease = core::try_begin_operation();
  if (!lease) return fail_message(core::operation_busy_text);
  auto stored = load_stored();
  if (!stored) return fail(std::move(stored).error());
  if (!stored->record) return fail_message(no_install_text);
  // One unreadable jar fails the scan, and then nothing is moved.
  auto scan = scan_mods_integrity(*stored->record);
  if (!scan) return fail(std::move(scan).error());
  if (scan->added.empty()) return core::json_result(common::OrderedJson::array());

  const fs::path mods = stored->record->root / "mods";
  const fs::path retired = stored->record->root / "mods-retires";
  std::error_code error;
  // Created only when there is a jar to move; a folder left from an earlier call is no error.
  fs::create_directories(retired, error);
  if (error) return fail(common::io_error(error, retired));
  // Uses the raw names, since the readable ones in `added` may differ from the bytes on disk. A
  // failed move stops the loop and leaves the earlier ones done; the next call scans again and
  // finds only the rest.
  for (const auto& name : scan->added_on_disk) {
    // Names come from the listing, not from outside: plain file names of the folder.
    if (std::rename((mods / name).c_str(), (retired / name).c_str()) != 0)
      return fail(common::io_error({errno, std::generic_category()}, mods / name));
  }
  return core::json_result(scan->added);
}

}  // namespace

void register_mod_commands(core::CommandRegistry& registry, const InstallServices& services) {
  registry.add("optional_mods", optional_mods);
  registry.add("set_mod_enabled",
               [&services](const core::CommandContext& call) { return set_mod_enabled(call, services); });
  registry.add("remove_foreign_mods", remove_foreign_mods);
}

}  // namespace orvane::installation
