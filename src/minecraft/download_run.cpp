#include "minecraft/download_run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/digest.hpp"
#include "common/file_transfers.hpp"
#include "common/files.hpp"
#include "common/text.hpp"
#include "minecraft/destination.hpp"

namespace orvane::minecraft {
namespace fs = std::filesystem;
using common::CommandError;
using common::Status;

namespace {

std::string unreachable(const std::string& error, const std::string& url) {
  return "téléchargement impossible (" + error + ") : " + url;
}

// What all job threads of one run share.
class Run {
 public:
  Run(std::vector<DownloadJob> jobs, std::string label, core::App& app, const DownloadContext& context,
      common::FileTransfers& transfers)
      : jobs_(std::move(jobs)), label_(std::move(label)), app_(app), context_(context), transfers_(transfers) {}

  // Takes jobs until none is left or the run stops.
  void work() {
    for (;;) {
      const std::size_t index = next_.fetch_add(1);
      if (index >= jobs_.size() || stop_.stop_requested()) return;
      auto done = run_job(jobs_[index]);
      if (done) {
        count_completed();
      } else {
        fail(std::move(done).error());
        return;
      }
    }
  }

  [[nodiscard]] Status result() {
    const std::lock_guard lock(mutex_);
    if (first_error_) return common::fail(*first_error_);
    return {};
  }

 private:
  [[nodiscard]] Status run_job(const DownloadJob& job) const;
  [[nodiscard]] Status fetch_into(const DownloadJob& job, const fs::path& part) const;
  [[nodiscard]] Status finish_file(const DownloadJob& job, int fd) const;

  void count_completed() {
    const std::lock_guard lock(mutex_);
    if (first_error_) return;
    const std::uint64_t done = ++completed_;
    if (done % 20 == 0 || done == jobs_.size())
      emit_install_progress(app_, {.file = label_, .done = done, .total = jobs_.size()});
  }

  void fail(CommandError error) {
    {
      const std::lock_guard lock(mutex_);
      if (first_error_) return;
      first_error_ = std::move(error);
    }
    stop_.request_stop();
    transfers_.cancel();
  }

  std::vector<DownloadJob> jobs_;
  std::string label_;
  core::App& app_;
  const DownloadContext& context_;
  common::FileTransfers& transfers_;
  std::atomic<std::size_t> next_{0};
  std::stop_source stop_;

  std::mutex mutex_;
  std::uint64_t completed_ = 0;
  std::optional<CommandError> first_error_;
};

Status Run::run_job(const DownloadJob& job) const {
  auto presence = check_destination(job.dest, job.sha1, job.executable && context_.platform->sets_exec_bit);
  if (!presence) return common::fail(std::move(presence).error());
  if (*presence == Presence::in_place) return {};

  std::error_code error;
  fs::create_directories(job.dest.parent_path(), error);
  if (error) return common::fail(common::io_error(error, job.dest.parent_path()));

  const fs::path part = part_path(job.dest);
  auto fetched = fetch_into(job, part);
  if (!fetched) ::unlink(part.c_str());
  return fetched;
}

// Fetches into `part` with the attempts, verifies and renames it over the destination.
Status Run::fetch_into(const DownloadJob& job, const fs::path& part) const {
  std::string last_error_text;
  for (int attempt = 1; attempt <= max_attempts; ++attempt) {
    if (attempt > 1) context_.sleeper->sleep_for(wait_before_attempt(attempt), stop_.get_token());
    if (stop_.stop_requested()) return common::fail_message("transfer cancelled");

    auto created = create_part(part);
    if (!created) return common::fail(std::move(created).error());
    const int fd = *created;
    auto body = transfers_.fetch(job.url, fd, common::DigestKind::sha1);
    if (body) {
      if (!common::equals_ignoring_case(body->digest_hex, job.sha1)) {
        ::close(fd);
        return common::fail_message("SHA-1 invalide : " + job.url);
      }
      return finish_file(job, fd);
    }
    ::close(fd);
    switch (body.error().kind) {
      case common::FetchError::Kind::write:
        return common::fail(common::io_error(body.error().io, part));
      case common::FetchError::Kind::cancelled:
        return common::fail_message(body.error().text);
      case common::FetchError::Kind::transport:
        last_error_text = body.error().text;
        break;
    }
  }
  return common::fail_message(unreachable(last_error_text, job.url));
}

// Closes the verified temporary file and renames it over the destination.
Status Run::finish_file(const DownloadJob& job, int fd) const {
  const fs::path part = part_path(job.dest);
  std::error_code error;
  if (job.executable && context_.platform->sets_exec_bit && ::fchmod(fd, 0755) != 0) error = common::last_system_error();
  if (::close(fd) != 0 && !error) error = common::last_system_error();
  if (!error && ::rename(part.c_str(), job.dest.c_str()) != 0) error = common::last_system_error();
  if (error) return common::fail(common::io_error(error, job.dest));
  return {};
}

}  // namespace

common::Result<std::string> fetch_bytes_with_retry(common::HttpClient& client, const std::string& url,
                                                   common::Sleeper& sleeper) {
  std::string last_error_text;
  for (int attempt = 1; attempt <= max_attempts; ++attempt) {
    if (attempt > 1) sleeper.sleep_for(wait_before_attempt(attempt), {});
    auto response = common::error_for_status(client.get(url));
    if (response) return std::move(response->body);
    last_error_text = response.error().text();
  }
  return common::fail_message(unreachable(last_error_text, url));
}

Status run_download_jobs(const JobList& list, core::App& app, const DownloadContext& context) {
  auto jobs = list.jobs();
  if (jobs.empty()) return {};
  auto transfers = common::FileTransfers::start(context.http);
  if (!transfers) return common::fail(std::move(transfers).error());
  const std::size_t count = std::min(jobs.size(), std::max<std::size_t>(context.max_in_flight, 1));
  Run run(std::move(jobs), list.label(), app, context, **transfers);
  {
    std::vector<std::jthread> workers;
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back([&run] { run.work(); });
  }
  return run.result();
}

}  // namespace orvane::minecraft
