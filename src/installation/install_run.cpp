/*
 * Brings an installation to the state of one manifest, in a fixed order: vanilla game, loader,
 * pack files. `run_install` loads or starts a record, and the steps change that single copy in
 * memory; it reaches the disk only at the saves between steps and during the pack synchronisation.
 * A repair differs only at the start, where altered files are dropped from the record for the
 * later synchronisation to see. A failure returns at once, so the record on disk stays as the last
 * save left it.
 */
#include "installation/install_run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "common/files_below.hpp"
#include "common/json_write.hpp"
#include "common/text.hpp"
#include "common/url.hpp"
#include "core/data_folder.hpp"
#include "install_record/install_paths.hpp"
#include "install_record/record_store.hpp"
#include "install_record/version_order.hpp"
#include "installation/folder_argument.hpp"
#include "loader/install_neoforge.hpp"
#include "minecraft/install_minecraft.hpp"
#include "modpack/hub_manifest.hpp"
#include "modpack/mod_state.hpp"
#include "modpack/pack_sync.hpp"

namespace orvane::installation {
namespace fs = std::filesystem;
using common::fail;
using common::fail_message;
using common::Result;
using common::Status;
using install_record::InstallRecord;

namespace {

// What the steps of one run share.
struct Run {
  core::App& app;
  const InstallServices& services;
  fs::path record_path;
  // The working copy: a change made here is lost unless a save follows it.
  InstallRecord record;

  [[nodiscard]] Status save() const { return install_record::save_install_record(record_path, record); }
  void progress(std::string file, std::uint64_t done, std::uint64_t total) const {
    minecraft::emit_install_progress(app, {.file = std::move(file), .done = done, .total = total});
  }
};

// Deletes the temporary files that atomic writes left beside their targets when
// the process was killed mid-write: regular files of `folder` named "{prefix}{anything}.tmp".
// The installation calls it only for its own targets and for folders it owns whole.
void remove_stale_temporaries(const fs::path& folder, std::string_view prefix) {
  // A missing or unreadable folder sets `error` and ends the loop, so this cleanup never fails a
  // run.
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The 4 is the length of ".tmp", and the strict comparison asks for at least one character in
    // between: with the prefix "a.", "a.7.tmp" is deleted and "a..tmp" stays.
    if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp") &&
        it->is_regular_file(error))
      ::unlink(it->path().c_str());
  }
}

// The temporaries of every file that a run writes through an atomic replacement.
void remove_interrupted_writes(const fs::path& record_path, const InstallRecord& record,
                               const modpack::Manifest& manifest) {
  // The record's folder and the root can hold files of others, so there a full file name is the
  // prefix. The folders further down get an empty prefix, which matches any longer name ending in
  // ".tmp".
  remove_stale_temporaries(record_path.parent_path(), record_path.filename().string() + ".");
  remove_stale_temporaries(record.root, std::string(install_marker_name) + ".");
  remove_stale_temporaries(record.root, "launcher_profiles.json.");
  remove_stale_temporaries(record.root / "installer", "");
  remove_stale_temporaries(record.root / "assets" / "indexes", "");
  // This folder name comes from the manifest, so it goes through `safe_join`; when that gives no
  // path, nothing is swept.
  if (const auto version = install_record::safe_join(record.root / "versions", manifest.minecraft))
    remove_stale_temporaries(*version, "");
}

// A record that fails to load ends the run; starting a fresh one instead would lose track of the
// files already installed. `install_dir` is looked at only when there is no record, so an update
// is not refused for its own non-empty folder.
Result<InstallRecord> load_or_start(const fs::path& record_path, const fs::path& install_dir) {
  auto loaded = install_record::load_install_record(record_path);
  if (!loaded) return fail(std::move(loaded).error());
  if (*loaded) return std::move(**loaded);
  auto root = new_install_root(install_dir);
  if (!root) return fail(std::move(root).error());
  return install_record::new_install_record(std::move(*root));
}

// Files are verified for a repair on up to this many threads, as many as the disk and the
// cores can take at once.
constexpr std::size_t repair_threads = 16;

// Forgets the repaired paths, in manifest order, so that the synchronisation fetches them
// again.
std::vector<std::string> verify_for_repair(const modpack::Manifest& manifest, InstallRecord& record) {
  // `checked`, `paths` and `altered` run in parallel: index i means the same file in all three.
  std::vector<const modpack::RemoteFile*> checked;
  std::vector<fs::path> paths;
  for (const auto& file : manifest.files) {
    // Config files are left out, so an edited one is not reported as damaged or fetched again for
    // that.
    if (file.category == install_record::FileCategory::config) continue;
    auto path = install_record::safe_join(record.root, file.path);
    if (!path) continue;
    checked.push_back(&file);
    paths.push_back(std::move(*path));
  }
  // One char per file, not `std::vector<bool>`: that packs several flags into one byte, and
  // threads setting neighbouring flags would race.
  std::vector<char> altered(checked.size(), 0);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // Each `next++` hands out an index once, so a slot has a single writer and needs no lock.
    for (std::size_t i = next++; i < checked.size(); i = next++)
      altered[i] = !modpack::verify_file_hash(paths[i], common::ascii_lowercase(checked[i]->sha256));
  };
  {
    // The jthreads join when this block closes, so every flag is written before `altered` is read
    // below.
    std::vector<std::jthread> helpers;
    // Counting starts at 1 because the calling thread works too: 5 files start 4 helpers, 40 files
    // start 15, and one file or none starts no helper.
    for (std::size_t t = 1; t < std::min(repair_threads, checked.size()); ++t) helpers.emplace_back(work);
    work();
  }
  std::vector<std::string> repaired;
  for (std::size_t i = 0; i < checked.size(); ++i)
    if (altered[i]) repaired.push_back(checked[i]->path);
  // Done after the threads have ended, as it changes the record; the change reaches the disk with
  // the run's next save.
  for (const auto& path : repaired) install_record::forget_file(record, path);
  return repaired;
}

Status write_marker_file(const fs::path& root) {
  return common::write_file_atomic(root / install_marker_name, install_marker_text, {.create_parents = true});
}

// Writes the marker again, then enters it and the runtime folders in the record as part of the
// installation. The record is not saved here; `run_install` does that after the loader step.
Status write_marker(InstallRecord& record) {
  if (auto written = write_marker_file(record.root); !written) return written;
  install_record::record_file(record, install_marker_name,
                              {.sha256 = "", .category = install_record::FileCategory::loader});
  for (const char* folder : {"natives", "logs", "crash-reports", "debug"})
    install_record::add_owned_dir(record, folder);
  return {};
}

// Deletes (never a folder, no link followed on the way) and forgets the recorded files the
// manifest no longer lists, a mod with its disabled copy, ignoring every delete error. Only
// a mod can have been disabled by the launcher: beside any other file, a "{name}.disabled"
// is the player's.
void remove_orphans(const modpack::Manifest& manifest, InstallRecord& record) {
  // Deletions go through this one open folder. If it cannot be opened, nothing is deleted, but the
  // orphans are still forgotten below.
  const auto root = common::open_folder_no_follow(record.root);
  for (const auto& path : modpack::find_orphan_files(manifest.files, record)) {
    // Joined to an empty base, the path stays relative, as deleting below an open folder needs.
    const auto file = install_record::safe_join(fs::path(), path);
    if (root && file && !file->empty()) {
      (void)common::remove_file_below(*root, *file);
      // The category has to be read before `forget_file` drops the entry: `at` would throw
      // afterwards.
      if (record.files.at(path).category == install_record::FileCategory::mod)
        (void)common::remove_file_below(*root, modpack::disabled_path(*file));
    }
    install_record::forget_file(record, path);
  }
}

Status sync_files(Run& run, const modpack::Manifest& manifest) {
  const auto selected = modpack::files_to_sync(manifest.files, run.record);
  modpack::SyncContext context{
      .make_client = [] { return common::download_client(); },
      .hosts = modpack::pack_hosts_from_settings(),
      .sleeper = run.services.sleeper,
      .save = [&](const InstallRecord& record) { return install_record::save_install_record(run.record_path, record); },
      .progress =
          [&](const minecraft::InstallProgress& progress) { minecraft::emit_install_progress(run.app, progress); },
      .max_in_flight = 4};
  // A failure here returns before the orphans go and the version changes. An update from 1.2.0 to
  // 1.3.0 that stops midway therefore still counts as 1.2.0 for the next downgrade check.
  if (auto synced = modpack::sync_pack_files(selected, run.record, context); !synced) return synced;
  remove_orphans(manifest, run.record);
  run.record.modpack_version = manifest.version;
  run.progress("", selected.size(), selected.size());
  return {};
}

}  // namespace

Result<fs::path> new_install_root(const fs::path& chosen) {
  if (!chosen.is_absolute()) return fail_message(not_absolute_text);
  const auto taken = [](const fs::path& folder) {
    std::error_code error;
    // A missing path is not a directory and so counts as free. When the folder cannot be listed,
    // `is_empty` answers false and the folder counts as used.
    const bool used = fs::is_directory(folder, error) && !fs::is_empty(folder, error);
    struct stat info {};
    // `lstat` looks at the entry itself, so a marker that is a broken link still counts.
    return used && ::lstat((folder / install_marker_name).c_str(), &info) != 0;
  };
  if (!taken(chosen)) return chosen;
  fs::path sub = chosen / "Orvane Valtrek";
  if (taken(sub))
    return fail_message("le dossier " + common::utf8_lossy(sub.string()) + " existe déjà et n'est pas vide");
  return sub;
}

Result<InstallOutcome> run_install(core::App& app, const InstallServices& services, const fs::path& install_dir,
                                   const std::optional<std::string>& version, bool repair) {
  // The manifest is fetched before anything is written, so a hub that cannot be reached leaves the
  // folder and the record as they were.
  auto client = common::http_client();
  if (!client) return fail(std::move(client).error());
  auto manifest = modpack::fetch_manifest(*client, common::hub_base_url(), version);
  if (!manifest) return fail(std::move(manifest).error());

  auto record_path = core::install_json_path();
  if (!record_path) return fail(std::move(record_path).error());
  auto record = load_or_start(*record_path, install_dir);
  if (!record) return fail(std::move(record).error());
  Run run{.app = app, .services = services, .record_path = std::move(*record_path), .record = std::move(*record)};

  // The comparison is strict, so running the installed version again passes and can finish an
  // interrupted run. With 1.10.0 installed, a newest manifest of 1.9.3 is refused. A version asked
  // by name skips the test.
  if (!version && run.record.modpack_version &&
      install_record::version_less_than(manifest->version, *run.record.modpack_version))
    return fail_message("version " + manifest->version + " plus ancienne que celle installée (" +
                        *run.record.modpack_version + ") : refusée");

  // Placed after the guard, so a refused downgrade deletes nothing.
  remove_interrupted_writes(run.record_path, run.record, *manifest);
  InstallOutcome outcome{.version = manifest->version, .repaired = {}};
  if (repair) outcome.repaired = verify_for_repair(*manifest, run.record);

  // The marker goes first, before any file: a run interrupted later leaves a marked folder,
  // which the next run (with no record yet) then recognises as its own.
  if (auto marked = write_marker_file(run.record.root); !marked) return fail(std::move(marked).error());
  minecraft::DownloadContext downloads = minecraft::standard_download_context();
  downloads.sleeper = services.sleeper;
  downloads.platform = services.platform;
  auto java = minecraft::install_minecraft(*client, manifest->minecraft, run.record, app, downloads);
  if (!java) return fail(std::move(java).error());
  // Keeps what the vanilla step recorded even if the loader step then fails.
  if (auto saved = run.save(); !saved) return fail(std::move(saved).error());

  run.progress("NeoForge", 0, 1);
  if (auto marked = write_marker(run.record); !marked) return fail(std::move(marked).error());
  auto loader_client = common::download_client();
  if (!loader_client) return fail(std::move(loader_client).error());
  if (auto loaded = loader::install_neoforge(*loader_client, *manifest, run.record, *java, *services.platform); !loaded)
    return fail(std::move(loaded).error());
  if (auto saved = run.save(); !saved) return fail(std::move(saved).error());

  if (auto synced = sync_files(run, *manifest); !synced) return fail(std::move(synced).error());
  // Replaced before the disabled mods are reconciled, so that step finds the new manifest's list
  // in the record.
  run.record.optional = modpack::collect_optional_mods(manifest->files);
  if (auto reconciled = modpack::reconcile_disabled_mods(run.record); !reconciled)
    return fail(std::move(reconciled).error());
  // The new version, the forgotten orphans and the optional list are saved together here, once all
  // steps have succeeded.
  if (auto saved = run.save(); !saved) return fail(std::move(saved).error());
  return outcome;
}

}  // namespace orvane::installation
