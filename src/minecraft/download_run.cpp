#include "minecraft/download_run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/digest.hpp"
#include "common/file_transfers.hpp"
#include "common/files.hpp"
#include "common/text.hpp"
#include "minecraft/destination.hpp"
#include "minecraft/split_file.hpp"

namespace orvane::minecraft {
namespace fs = std::filesystem;
using common::CommandError;
using common::Status;

namespace {

std::string unreachable(const std::string& error, const std::string& url) {
  return "téléchargement impossible (" + error + ") : " + url;
}

std::error_code write_all(int fd, std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return common::last_system_error();
    if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

// Why a sink stopped its transfer, beyond the transfer's own failures.
struct SinkStop {
  std::error_code write;     // the file could not take the bytes: the job fails
  std::string refusal;       // the answer was not the one asked for: the attempt fails
  bool piece_whole = false;  // every byte of the piece arrived; the rest was not needed
};

// Receives the bytes of one piece of a split file from `resume_point` on. A 206 must start
// there; any other success is the whole file, whose bytes before the piece are skipped.
class PieceSink : public common::BodySink {
 public:
  PieceSink(SplitFile& file, std::size_t piece) : file_(file), piece_(piece), at_(file.resume_point(piece)) {}

  bool begin(const common::AnswerStart& start) override {
    if (start.status != 206) {
      skip_ = at_;
      return true;
    }
    if (!start.range || start.range->bytes.first != at_) {
      stop_.refusal = "the server answered another byte range than asked";
      return false;
    }
    return true;
  }

  bool take(std::span<const char> bytes) override {
    const std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, bytes.size()));
    skip_ -= skipped;
    bytes = bytes.subspan(skipped);
    const std::uint64_t wanted = file_.piece_end(piece_) - at_;
    const bool more_than_wanted = bytes.size() > wanted;
    if (more_than_wanted) bytes = bytes.first(static_cast<std::size_t>(wanted));
    if (!bytes.empty()) {
      if ((stop_.write = file_.write(piece_, bytes))) return false;
      at_ += bytes.size();
    }
    if (more_than_wanted) stop_.piece_whole = true;
    return !more_than_wanted;
  }

  [[nodiscard]] const SinkStop& stop() const noexcept { return stop_; }

 private:
  SplitFile& file_;
  std::size_t piece_;
  std::uint64_t at_;
  std::uint64_t skip_ = 0;
  SinkStop stop_;
};

// The first request of a job asks for its first piece. A server that answers with the whole
// file (a 200, or a 206 of every byte) has it written and hashed in order here; a 206 of a
// first piece of a longer file turns the job into a split file whose other pieces `split`
// hands to other threads, while this one goes on receiving the first.
class FirstSink : public common::BodySink {
 public:
  using SplitHandler = std::function<std::shared_ptr<SplitFile>(int fd, const common::ContentRange& range)>;
  FirstSink(int fd, SplitHandler split) : fd_(fd), on_split_(std::move(split)) {}

  bool begin(const common::AnswerStart& start) override {
    if (start.status != 206) return true;
    if (!start.range || start.range->bytes.first != 0) {
      stop_.refusal = "the server answered another byte range than asked";
      return false;
    }
    if (start.range->bytes.last + 1 == start.range->total) return true;
    split_ = on_split_(fd_, *start.range);
    piece_.emplace(*split_, 0);
    return true;
  }

  bool take(std::span<const char> bytes) override {
    if (piece_) {
      const bool going_on = piece_->take(bytes);
      stop_ = piece_->stop();
      return going_on;
    }
    if ((stop_.write = write_all(fd_, bytes))) return false;
    hasher_.update(std::string_view(bytes.data(), bytes.size()));
    return true;
  }

  [[nodiscard]] const SinkStop& stop() const noexcept { return stop_; }
  // Set once the job became a split file, which then owns the descriptor.
  [[nodiscard]] const std::shared_ptr<SplitFile>& split() const noexcept { return split_; }
  [[nodiscard]] std::string digest() { return hasher_.hex(); }

 private:
  int fd_;
  SplitHandler on_split_;
  common::Hasher hasher_{common::DigestKind::sha1};
  SinkStop stop_;
  std::shared_ptr<SplitFile> split_;
  std::optional<PieceSink> piece_;
};

// What a failed transfer means for its job: the error that ends it (a file that cannot be
// written, a cancelled run), or none and the text of the failed attempt in `last_error`.
std::optional<CommandError> failed_attempt(const common::FetchError& error, const SinkStop& stop, const fs::path& part,
                                           std::string& last_error) {
  if (stop.write) return common::io_error(stop.write, part);
  switch (error.kind) {
    case common::FetchError::Kind::cancelled:
      return CommandError::message(error.text);
    case common::FetchError::Kind::abandoned:
      last_error = stop.refusal;
      break;
    case common::FetchError::Kind::transport:
      last_error = error.text;
      break;
  }
  return std::nullopt;
}

// One piece of a split file waiting for a thread.
struct PieceTask {
  std::size_t job = 0;
  std::shared_ptr<SplitFile> file;
  std::size_t piece = 0;
};

// What all job threads of one run share.
class Run {
 public:
  Run(std::vector<DownloadJob> jobs, std::string label, core::App& app, const DownloadContext& context,
      common::FileTransfers& transfers)
      : jobs_(std::move(jobs)),
        label_(std::move(label)),
        app_(app),
        context_(context),
        transfers_(transfers),
        open_jobs_(jobs_.size()) {}

  // Takes pieces and jobs until none is left or the run stops.
  void work() {
    for (;;) {
      Status done;
      {
        auto task = next_task();
        if (!task) return;
        done = task->file ? run_piece(*task, 1, {}) : run_job(task->job);
      }
      if (!done) {
        fail(std::move(done).error());
        return;
      }
    }
  }

  [[nodiscard]] Status result() {
    const std::lock_guard lock(mutex_);
    pieces_.clear();
    if (first_error_) return common::fail(*first_error_);
    return {};
  }

 private:
  // The next piece, else the next job in list order; none once every job is done or the run
  // stopped. Waits while the last jobs run and may still split.
  std::optional<PieceTask> next_task() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [&] { return first_error_ || !pieces_.empty() || next_job_ < jobs_.size() || open_jobs_ == 0; });
    if (first_error_) return std::nullopt;
    if (!pieces_.empty()) {
      PieceTask task = std::move(pieces_.front());
      pieces_.pop_front();
      return task;
    }
    if (next_job_ < jobs_.size()) return PieceTask{.job = next_job_++, .file = nullptr, .piece = 0};
    return std::nullopt;
  }

  [[nodiscard]] Status run_job(std::size_t index);
  [[nodiscard]] Status fetch_into(std::size_t index, const fs::path& part);
  [[nodiscard]] Status run_piece(const PieceTask& task, int first_attempt, std::string last_error);
  [[nodiscard]] Status finish_split(std::size_t index, SplitFile& file);
  [[nodiscard]] Status finish_file(const DownloadJob& job, int fd) const;
  std::shared_ptr<SplitFile> split(std::size_t index, int fd, const common::ContentRange& range);

  void count_completed() {
    const std::lock_guard lock(mutex_);
    if (first_error_) return;
    const std::uint64_t done = ++completed_;
    if (done % 20 == 0 || done == jobs_.size())
      emit_install_progress(app_, {.file = label_, .done = done, .total = jobs_.size()});
    if (--open_jobs_ == 0) changed_.notify_all();
  }

  void fail(CommandError error) {
    {
      const std::lock_guard lock(mutex_);
      if (first_error_) return;
      first_error_ = std::move(error);
      changed_.notify_all();
    }
    stop_.request_stop();
    transfers_.cancel();
  }

  std::vector<DownloadJob> jobs_;
  std::string label_;
  core::App& app_;
  const DownloadContext& context_;
  common::FileTransfers& transfers_;
  std::stop_source stop_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_job_ = 0;
  std::deque<PieceTask> pieces_;
  std::size_t open_jobs_;
  std::uint64_t completed_ = 0;
  std::optional<CommandError> first_error_;
};

// Pieces a file of more than one is fetched in; the first request of every job asks for the
// first of them.
constexpr std::uint64_t piece_size = 1024 * 1024;
constexpr const char* ended_early = "the answer ended before the end of its byte range";

Status Run::run_job(std::size_t index) {
  const DownloadJob& job = jobs_[index];
  auto presence = check_destination(job.dest, job.sha1, job.executable && context_.platform->sets_exec_bit);
  if (!presence) return common::fail(std::move(presence).error());
  if (*presence == Presence::in_place) {
    count_completed();
    return {};
  }

  std::error_code error;
  fs::create_directories(job.dest.parent_path(), error);
  if (error) return common::fail(common::io_error(error, job.dest.parent_path()));

  const fs::path part = part_path(job.dest);
  auto fetched = fetch_into(index, part);
  if (!fetched) ::unlink(part.c_str());
  return fetched;
}

std::shared_ptr<SplitFile> Run::split(std::size_t index, int fd, const common::ContentRange& range) {
  auto file =
      std::make_shared<SplitFile>(part_path(jobs_[index].dest), fd, range.total, range.bytes.last + 1, piece_size);
  {
    const std::lock_guard lock(mutex_);
    // Ahead of the jobs not started: a large file is what a stage would otherwise wait for.
    for (std::size_t k = file->pieces(); k-- > 1;)
      pieces_.push_front(PieceTask{.job = index, .file = file, .piece = k});
  }
  changed_.notify_all();
  return file;
}

// Fetches into `part` with the attempts, verifies and renames it over the destination; or,
// when the server sends the first piece of a larger file, goes on with that piece.
Status Run::fetch_into(std::size_t index, const fs::path& part) {
  const DownloadJob& job = jobs_[index];
  std::string last_error_text;
  std::optional<common::ByteRange> first_piece = common::ByteRange{.first = 0, .last = piece_size - 1};
  for (int attempt = 1; attempt <= max_attempts; ++attempt) {
    if (attempt > 1) context_.sleeper->sleep_for(wait_before_attempt(attempt), stop_.get_token());
    if (stop_.stop_requested()) return common::fail_message("transfer cancelled");

    auto created = create_part(part);
    if (!created) return common::fail(std::move(created).error());
    const int fd = *created;
    FirstSink sink(
        fd, [this, index](int split_fd, const common::ContentRange& range) { return split(index, split_fd, range); });
    auto body = transfers_.fetch(job.url, first_piece, sink);
    // An empty file has no first byte to ask for: the whole of it is asked instead.
    if (!body && body.error().status == 416 && first_piece) {
      first_piece.reset();
      body = transfers_.fetch(job.url, first_piece, sink);
    }
    if (sink.split()) {
      std::string first_piece_error = ended_early;  // unless the piece is whole
      if (!body && !sink.stop().piece_whole) {
        if (auto final = failed_attempt(body.error(), sink.stop(), part, first_piece_error))
          return common::fail(*final);
      }
      return run_piece({.job = index, .file = sink.split(), .piece = 0}, attempt + 1, std::move(first_piece_error));
    }
    if (body) {
      if (!common::equals_ignoring_case(sink.digest(), job.sha1)) {
        ::close(fd);
        return common::fail_message("SHA-1 invalide : " + job.url);
      }
      if (auto placed = finish_file(job, fd); !placed) return placed;
      count_completed();
      return {};
    }
    ::close(fd);
    if (auto final = failed_attempt(body.error(), sink.stop(), part, last_error_text)) return common::fail(*final);
  }
  return common::fail_message(unreachable(last_error_text, job.url));
}

// Brings one piece to its end with the attempts from `first_attempt` on (a piece resumes
// where its last attempt stopped); the thread that completes the file's last piece verifies
// and places it.
Status Run::run_piece(const PieceTask& task, int first_attempt, std::string last_error) {
  const DownloadJob& job = jobs_[task.job];
  SplitFile& file = *task.file;
  const std::uint64_t end = file.piece_end(task.piece);
  for (int attempt = first_attempt; file.resume_point(task.piece) < end; ++attempt) {
    if (attempt > max_attempts) return common::fail_message(unreachable(last_error, job.url));
    if (attempt > 1) context_.sleeper->sleep_for(wait_before_attempt(attempt), stop_.get_token());
    if (stop_.stop_requested()) return common::fail_message("transfer cancelled");
    PieceSink sink(file, task.piece);
    auto body =
        transfers_.fetch(job.url, common::ByteRange{.first = file.resume_point(task.piece), .last = end - 1}, sink);
    if (body || sink.stop().piece_whole) {
      last_error = ended_early;  // unless the piece is whole now
      continue;
    }
    if (auto final = failed_attempt(body.error(), sink.stop(), part_path(job.dest), last_error))
      return common::fail(*final);
  }
  if (!file.count_done_piece()) return {};
  return finish_split(task.job, file);
}

Status Run::finish_split(std::size_t index, SplitFile& file) {
  const DownloadJob& job = jobs_[index];
  auto digest = file.sha1_hex();
  if (!digest) return common::fail(std::move(digest).error());
  if (!common::equals_ignoring_case(*digest, job.sha1)) return common::fail_message("SHA-1 invalide : " + job.url);
  if (auto placed = finish_file(job, file.take_descriptor()); !placed) {
    ::unlink(part_path(job.dest).c_str());
    return placed;
  }
  count_completed();
  return {};
}

// Closes the verified temporary file and renames it over the destination.
Status Run::finish_file(const DownloadJob& job, int fd) const {
  const fs::path part = part_path(job.dest);
  std::error_code error;
  if (job.executable && context_.platform->sets_exec_bit && ::fchmod(fd, 0755) != 0)
    error = common::last_system_error();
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
  // Every slot gets a thread even for a short list: a large file's pieces fill them.
  const std::size_t count = std::max<std::size_t>(context.max_in_flight, 1);
  Run run(std::move(jobs), list.label(), app, context, **transfers);
  {
    std::vector<std::jthread> workers;
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back([&run] { run.work(); });
  }
  return run.result();
}

}  // namespace orvane::minecraft
