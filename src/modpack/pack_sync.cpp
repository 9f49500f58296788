/*
 * Chooses which manifest files need fetching, downloads them on several threads and lists recorded
 * files the manifest has dropped. sync_pack_files turns the selection into jobs, and its workers
 * draw indices from one atomic counter until the jobs run out or a stop is requested. What the
 * workers change together, the install record, the save state and the errors, is touched under one
 * mutex. The outcome is read only after the threads have been joined.
 */
#include "modpack/pack_sync.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>

#include "common/digest.hpp"
#include "install_record/install_paths.hpp"
#include "modpack/mod_state.hpp"

namespace orvane::modpack {
namespace fs = std::filesystem;
using common::CommandError;
using common::Status;
using install_record::FileCategory;

namespace {

// Whether the path names something, links followed.
bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// What the download workers share.
class SyncRun {
 public:
  SyncRun(std::vector<SyncJob> jobs, install_record::InstallRecord& record, const SyncContext& context)
      : jobs_(std::move(jobs)), record_(record), context_(context) {}

  void work() {
    auto client = context_.make_client();
    for (;;) {
      // Each index goes to one worker. With 10 jobs and 4 workers, indices 0 to 9 are jobs and 10
      // to 13 only tell each worker to leave.
      const std::size_t index = next_.fetch_add(1);
      if (index >= jobs_.size() || stop_.stop_requested()) return;
      if (!client) {
        fail_file(client.error());
        continue;
      }
      auto digest = download_modpack_file(*client, jobs_[index], context_.hosts, *context_.sleeper, stop_.get_token());
      if (digest) {
        complete(jobs_[index].file, *digest);
      } else {
        fail_file(std::move(digest).error());
      }
    }
  }

  [[nodiscard]] Status result() {
    const std::lock_guard lock(mutex_);
    // Entries held back by the save interval are written here, even when other files failed. This
    // comes first because it can itself set save_error_, which outranks file errors: those may
    // merely come from downloads that a failed save stopped.
    if (!save_error_ && unsaved_) save_now();
    if (save_error_) return common::fail(*save_error_);
    if (first_error_) return common::fail(*first_error_);
    return {};
  }

 private:
  void complete(const RemoteFile& file, const std::string& digest) {
    const std::lock_guard lock(mutex_);
    if (save_error_) return;
    install_record::record_file(record_, file.path, {.sha256 = digest, .category = file.category});
    unsaved_ = true;
    // With a 250 ms interval, a file completed 100 ms after the last save waits in the record, and
    // one completed at 300 ms saves both.
    if (std::chrono::steady_clock::now() - last_save_ >= context_.min_save_interval && !save_now()) return;
    ++done_;
    if (context_.progress) context_.progress({.file = file.path, .done = done_, .total = jobs_.size()});
  }

  // Under the lock.
  bool save_now() {
    if (auto saved = context_.save(record_); !saved) {
      save_error_ = std::move(saved).error();
      stop_.request_stop();
      return false;
    }
    unsaved_ = false;
    last_save_ = std::chrono::steady_clock::now();
    return true;
  }

  void fail_file(CommandError error) {
    const std::lock_guard lock(mutex_);
    if (!first_error_) first_error_ = std::move(error);
  }

  std::vector<SyncJob> jobs_;
  install_record::InstallRecord& record_;
  const SyncContext& context_;
  std::atomic<std::size_t> next_{0};
  std::stop_source stop_;

  // Guards record_ and the members below; next_ and stop_ are used without it.
  std::mutex mutex_;
  std::uint64_t done_ = 0;
  bool unsaved_ = false;
  std::chrono::steady_clock::time_point last_save_{};
  std::optional<CommandError> first_error_;
  std::optional<CommandError> save_error_;
};

}  // namespace

bool next_file_to_sync(const RemoteFile& file, const install_record::InstallRecord& record) {
  const auto dest = install_record::safe_join(record.root, file.path);
  // A refused path is selected so that sync_pack_files fails on it by name instead of the entry
  // being passed over.
  if (!dest) return true;
  const bool on_disk = present(*dest) || (record.disabled.contains(file.path) && present(disabled_path(*dest)));
  if (!on_disk) return true;
  const auto entry = record.files.find(file.path);
  if (entry == record.files.end()) return true;
  // The recorded digest is compared, not the contents on disk. A config file that is present and
  // recorded is left alone even when the manifest's digest changes.
  return file.category != FileCategory::config && entry->second.sha256 != file.sha256;
}

std::vector<RemoteFile> files_to_sync(const std::vector<RemoteFile>& files,
                                      const install_record::InstallRecord& record) {
  std::vector<RemoteFile> selected;
  for (const auto& file : files)
    if (next_file_to_sync(file, record)) selected.push_back(file);
  return selected;
}

std::vector<std::string> find_orphan_files(const std::vector<RemoteFile>& files,
                                           const install_record::InstallRecord& record) {
  std::set<std::string, std::less<>> listed;
  for (const auto& file : files) listed.insert(file.path);
  std::vector<std::string> orphans;
  for (const auto& [path, entry] : record.files) {
    if (listed.contains(path) || entry.category == FileCategory::user_data) continue;
    if (path == ".orvane-install" || path == "launcher_profiles.json") continue;
    orphans.push_back(path);
  }
  return orphans;
}

std::optional<std::string> sha256_file_hex(const fs::path& path) {
  auto digest = common::file_digest_hex(path, common::DigestKind::sha256);
  if (!digest) return std::nullopt;
  return std::move(*digest);
}

bool verify_file_hash(const fs::path& path, const std::string& expected) {
  const auto digest = sha256_file_hex(path);
  return digest && *digest == expected;
}

Status sync_pack_files(const std::vector<RemoteFile>& selected, install_record::InstallRecord& record,
                       const SyncContext& context) {
  std::vector<SyncJob> jobs;
  jobs.reserve(selected.size());
  for (const auto& file : selected) {
    auto dest = install_record::safe_join(record.root, file.path);
    if (!dest) return common::fail_message("chemin invalide dans le manifest: " + file.path);
    jobs.push_back({.file = file, .dest = std::move(*dest)});
  }
  if (jobs.empty()) return {};
  // Counted before `jobs` is moved away: 2 jobs with a limit of 4 start 2 threads, and a limit of
  // 0 still starts one.
  const std::size_t workers = std::min(jobs.size(), std::max<std::size_t>(context.max_in_flight, 1));
  SyncRun run(std::move(jobs), record, context);
  {
    // The inner block ends by joining every jthread, so result() sees all their work and `run`
    // outlives the references they hold.
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) threads.emplace_back([&run] { run.work(); });
  }
  return run.result();
}

}  // namespace orvane::modpack
