#include "common/file_transfers.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "common/curl_tls.hpp"

namespace orvane::common {
namespace {

// curl's receive buffer; larger than the default so that big files take fewer callbacks.
constexpr long receive_buffer = 256 * 1024;

using Outcome = Expected<FetchedBody, FetchError>;

// One transfer, owned by the thread that waits in `fetch`, which stays blocked on `done`
// until the loop has finished with it.
struct Transfer {
  Transfer(std::string url_, int fd_, DigestKind kind) : url(std::move(url_)), fd(fd_), hasher(kind) {}

  std::string url;
  int fd;
  Hasher hasher;
  std::uint64_t size = 0;
  CURL* easy = nullptr;
  // Settled at the first body byte: an error answer's body is dropped, not written.
  bool routed = false;
  bool error_answer = false;
  std::error_code write_error;
  char error_text[CURL_ERROR_SIZE] = {};
  std::promise<Outcome> done;
};

std::error_code write_all(int fd, std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return {errno, std::generic_category()};
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (!transfer->routed) {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    transfer->error_answer = status >= 400;
    transfer->routed = true;
  }
  if (transfer->error_answer) return length;
  if (auto error = write_all(transfer->fd, {data, length})) {
    transfer->write_error = error;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->hasher.update(std::string_view(data, length));
  transfer->size += length;
  return length;
}

FetchError cancelled_error() { return {.kind = FetchError::Kind::cancelled, .text = "transfer cancelled", .io = {}}; }

FetchError transport(std::string text) {
  return {.kind = FetchError::Kind::transport, .text = std::move(text), .io = {}};
}

}  // namespace

struct FileTransfers::Loop {
  HttpOptions options;
  SharedTrustStore trust;
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  std::thread thread;

  std::mutex mutex;
  std::vector<Transfer*> queued;
  bool cancelled = false;
  bool stopping = false;

  // Only the loop's thread touches these.
  std::vector<Transfer*> active;

  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  ~Loop() {
    if (multi != nullptr) curl_multi_cleanup(multi);
    if (share != nullptr) curl_share_cleanup(share);
  }

  void run();
  void begin(Transfer& transfer);
  void finish(Transfer& transfer, CURLcode result);
  void drop_all_active();
};

void FileTransfers::Loop::begin(Transfer& transfer) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    transfer.done.set_value(Unexpected(transport("cannot set up an HTTP connection handle")));
    return;
  }
  transfer.easy = easy;
  CURLcode set = CURLE_OK;
  const auto option = [&](CURLoption name, auto value) {
    if (set == CURLE_OK) set = curl_easy_setopt(easy, name, value);
  };
  option(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
  option(CURLOPT_ERRORBUFFER, transfer.error_text);
  option(CURLOPT_URL, transfer.url.c_str());
  option(CURLOPT_SHARE, share);
  if (set == CURLE_OK) set = apply_request_policy(easy, options, trust.get());
  option(CURLOPT_BUFFERSIZE, receive_buffer);
  option(CURLOPT_WRITEFUNCTION, on_body);
  option(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  if (set == CURLE_OK && curl_multi_add_handle(multi, easy) == CURLM_OK) {
    active.push_back(&transfer);
    return;
  }
  curl_easy_cleanup(easy);
  transfer.done.set_value(
      Unexpected(transport(set != CURLE_OK ? curl_easy_strerror(set) : "cannot start the transfer")));
}

void FileTransfers::Loop::finish(Transfer& transfer, CURLcode result) {
  std::erase(active, &transfer);
  curl_multi_remove_handle(multi, transfer.easy);
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  const char* final_url = nullptr;
  curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &final_url);
  const std::string answered_url = final_url != nullptr ? final_url : transfer.url;
  curl_easy_cleanup(transfer.easy);
  transfer.easy = nullptr;

  if (transfer.write_error) {
    transfer.done.set_value(Unexpected(FetchError{
        .kind = FetchError::Kind::write, .text = transfer.write_error.message(), .io = transfer.write_error}));
  } else if (result != CURLE_OK) {
    transfer.done.set_value(Unexpected(transport(transfer_error_text(transfer.error_text, result, transfer.url))));
  } else if (status >= 400 && status <= 599) {
    transfer.done.set_value(Unexpected(transport(http_status_error_text(status, answered_url))));
  } else {
    transfer.done.set_value(FetchedBody{.digest_hex = transfer.hasher.hex(), .size = transfer.size});
  }
}

void FileTransfers::Loop::drop_all_active() {
  for (Transfer* transfer : active) {
    curl_multi_remove_handle(multi, transfer->easy);
    curl_easy_cleanup(transfer->easy);
    transfer->easy = nullptr;
    transfer->done.set_value(Unexpected(cancelled_error()));
  }
  active.clear();
}

void FileTransfers::Loop::run() {
  for (;;) {
    std::vector<Transfer*> incoming;
    bool cancel_now = false;
    bool stop_now = false;
    {
      const std::lock_guard lock(mutex);
      incoming.swap(queued);
      cancel_now = cancelled;
      stop_now = stopping;
    }
    for (Transfer* transfer : incoming) {
      if (cancel_now) {
        transfer->done.set_value(Unexpected(cancelled_error()));
      } else {
        begin(*transfer);
      }
    }
    if (cancel_now) drop_all_active();
    if (stop_now) return;

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      void* owner = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
      finish(*static_cast<Transfer*>(owner), message->data.result);
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

Result<std::unique_ptr<FileTransfers>> FileTransfers::start(HttpOptions options) {
  if (const CURLcode init = curl_global_ready(); init != CURLE_OK)
    return fail(CommandError::network(curl_easy_strerror(init)));
  auto loop = std::make_unique<Loop>();
  auto trust = shared_trust_store(options.extra_ca_file);
  if (!trust) return fail(std::move(trust).error());
  loop->trust = std::move(*trust);
  loop->options = std::move(options);
  loop->multi = curl_multi_init();
  loop->share = curl_share_init();
  if (loop->multi == nullptr || loop->share == nullptr)
    return fail(CommandError::network("cannot set up the download connections"));
  // Keep an idle connection for every transfer slot rather than curl's default, which
  // follows the number of transfers added at the moment.
  curl_multi_setopt(loop->multi, CURLMOPT_MAXCONNECTS, 32L);
  // Only the loop's thread uses the share handle, so it needs no locks.
  curl_share_setopt(loop->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(loop->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  loop->thread = std::thread([raw = loop.get()] { raw->run(); });
  return std::unique_ptr<FileTransfers>(new FileTransfers(std::move(loop)));
}

FileTransfers::FileTransfers(std::unique_ptr<Loop> loop) : loop_(std::move(loop)) {}

FileTransfers::~FileTransfers() {
  {
    const std::lock_guard lock(loop_->mutex);
    loop_->cancelled = true;
    loop_->stopping = true;
  }
  curl_multi_wakeup(loop_->multi);
  loop_->thread.join();
}

void FileTransfers::cancel() {
  {
    const std::lock_guard lock(loop_->mutex);
    loop_->cancelled = true;
  }
  curl_multi_wakeup(loop_->multi);
}

Expected<FetchedBody, FetchError> FileTransfers::fetch(const std::string& url, int fd, DigestKind kind) {
  Transfer transfer(url, fd, kind);
  auto outcome = transfer.done.get_future();
  {
    const std::lock_guard lock(loop_->mutex);
    if (loop_->cancelled) return Unexpected(cancelled_error());
    loop_->queued.push_back(&transfer);
  }
  curl_multi_wakeup(loop_->multi);
  return outcome.get();
}

}  // namespace orvane::common
