/*
 * Streams a release's program file into the temporary file and turns each way the transfer can end
 * into one status. The transfer hands the answer to `FileSink`, which refuses a bad status, an
 * excess of bytes or a failed write by returning false and keeping the reason. `download_update`
 * then chooses between a stop, the sink's reason and the transfer's own error, and checks the size
 * last.
 */
#include "updater/update_download.hpp"

#include "common/file_transfers.hpp"

namespace orvane::updater {
namespace {

// Writes the body to the file as it arrives and keeps the first reason to stop.
class FileSink final : public common::BodySink {
 public:
  // Keeps references only: the file, the progress callbacks and the address must outlive the sink.
  FileSink(TemporaryFile& file, std::uint64_t limit, const DownloadProgress& progress, const std::string& url)
      : file_(file), limit_(limit), progress_(progress), url_(url) {}

  bool begin(const common::AnswerStart& start) override {
    if (start.status >= 200 && start.status <= 299) return true;
    failure = common::CommandError::network(common::http_status_error_text(start.status, url_));
    return false;
  }

  bool take(std::span<const char> bytes) override {
    // Counted before the write, so the part that crosses the limit never reaches the file: with a
    // limit of 100 and 60 received, a part of 50 makes 110 and is refused whole.
    received += bytes.size();
    if (received > limit_) {
      failure = common::CommandError::message("la mise à jour dépasse la taille annoncée (" + std::to_string(limit_) +
                                              " octets)");
      return false;
    }
    if (auto written = file_.write({bytes.data(), bytes.size()}); !written) {
      failure = std::move(written).error();
      return false;
    }
    if (progress_.received) progress_.received(bytes.size());
    return true;
  }

  std::optional<common::CommandError> failure;
  std::uint64_t received = 0;

 private:
  TemporaryFile& file_;
  std::uint64_t limit_;
  const DownloadProgress& progress_;
  const std::string& url_;
};

}  // namespace

common::Status download_update(const common::HttpOptions& options, const std::string& url,
                               std::optional<std::uint64_t> expected, std::uint64_t limit, TemporaryFile& file,
                               const DownloadProgress& progress) {
  // Declared before `on_stop` and so destroyed after it: the stop callback cannot run on a
  // transfer that is already gone.
  auto transfers = common::FileTransfers::start(options);
  if (!transfers) return common::fail(std::move(transfers).error());
  // The transfer runs on the run's own network thread, which a cancel wakes at once.
  const std::stop_callback on_stop(progress.stop, [&transfers] { (*transfers)->cancel(); });
  if (progress.started) progress.started(expected);
  FileSink sink(file, limit, progress, url);
  auto fetched = (*transfers)->fetch(url, std::nullopt, sink);
  if (!fetched) {
    using Kind = common::FetchError::Kind;
    if (fetched.error().kind == Kind::cancelled) return common::fail_message(download_stopped_text);
    // The sink ended the transfer itself, so its stored reason says more than the transfer's text.
    if (fetched.error().kind == Kind::abandoned && sink.failure) return common::fail(std::move(*sink.failure));
    return common::fail(common::CommandError::network(fetched.error().text));
  }
  // A transfer may end without error and still differ from the stated size; with 1000 expected,
  // 940 received fails here.
  if (expected && sink.received != *expected)
    return common::fail_message("téléchargement de la mise à jour incomplet : " + std::to_string(sink.received) +
                                " octets reçus sur " + std::to_string(*expected));
  return {};
}

}  // namespace orvane::updater
