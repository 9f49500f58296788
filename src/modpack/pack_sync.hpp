#pragma once
// Bringing the pack's own files in line with the verified manifest: which entries to fetch,
// the loop that fetches them a few at a time and records each one as soon as it is in
// place, and which recorded files the manifest no longer lists.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "common/sleeper.hpp"
#include "install_record/install_record.hpp"
#include "minecraft/download_job.hpp"
#include "modpack/manifest.hpp"
#include "modpack/pack_download.hpp"

namespace orvane::modpack {

// Whether `file` must be fetched: its path is refused by `safe_join`; its destination is
// missing (a disabled optional mod counts as present through its disabled copy); it is not
// recorded; or it is not "config" and its recorded digest differs from the manifest's
// (exact text comparison).
[[nodiscard]] bool next_file_to_sync(const RemoteFile& file, const install_record::InstallRecord& record);
// The entries to fetch, in manifest order.
[[nodiscard]] std::vector<RemoteFile> files_to_sync(const std::vector<RemoteFile>& files,
                                                    const install_record::InstallRecord& record);

// Recorded paths, in ascending order, that no manifest entry lists, except "user_data"
// files, the marker ".orvane-install" and "launcher_profiles.json".
[[nodiscard]] std::vector<std::string> find_orphan_files(const std::vector<RemoteFile>& files,
                                                         const install_record::InstallRecord& record);

// SHA-256 of a file in lowercase hex; none when it cannot be opened or read.
[[nodiscard]] std::optional<std::string> sha256_file_hex(const std::filesystem::path& path);
// True when the file's digest is `expected`, byte for byte.
[[nodiscard]] bool verify_file_hash(const std::filesystem::path& path, const std::string& expected);

struct SyncContext {
  // Builds the client of one download worker.
  std::function<common::Result<common::HttpClient>()> make_client;
  PackHosts hosts;
  common::Sleeper* sleeper = &common::system_sleeper();
  // Saves the whole record; called under the loop's lock after a completed file when the
  // last save is at least `min_save_interval` old, and once more at the end when files were
  // recorded since.
  std::function<common::Status(const install_record::InstallRecord&)> save;
  std::chrono::milliseconds min_save_interval{250};
  // Receives one progress report per completed file; called under the loop's lock.
  std::function<void(const minecraft::InstallProgress&)> progress;
  std::size_t max_in_flight = 4;
};

// Fetches `selected` (from `files_to_sync` over a manifest whose entries name each destination
// once, as `fetch_manifest` gives it: two jobs for one destination would write one ".part"
// at once), at most `max_in_flight` at a time. Every path is
// joined first: a refused one fails the call with "chemin invalide dans le manifest: {path}"
// before any download. Each completed file is recorded in `record` with its computed
// (lowercase) digest and the manifest's category, the record saved and progress reported
// {path, done, total}. A failed file does not stop the others: the call ends with the first
// file error once all have ended. A failed save stops the downloads in flight and ends the
// call with that error at once. Saves are spaced (see `SyncContext::save`), so a killed run
// loses at most the last interval's entries: their files are then fetched again. Blocks the
// calling thread.
[[nodiscard]] common::Status sync_pack_files(const std::vector<RemoteFile>& selected,
                                             install_record::InstallRecord& record, const SyncContext& context);

}  // namespace orvane::modpack
