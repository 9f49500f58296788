/*
 * Runs HTTP downloads on a single thread around a curl multi handle, while each calling thread
 * waits for its own download and consumes the body itself. A call to fetch puts a Transfer from
 * its stack into the loop's queue, and the loop gives it a curl handle and later settles it with
 * an outcome. In between, the curl callback appends body blocks to the transfer and the caller
 * takes them out, both under the transfer's mutex. A separate loop mutex guards the queue and the
 * stop flags. Every change the network thread must notice is followed by a curl wakeup.
 */
#include "common/file_transfers.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "common/curl_tls.hpp"

namespace orvane::common {
namespace {

// curl's receive buffer; larger than the default so that big files take fewer callbacks.
constexpr long receive_buffer = 256 * 1024;

using Outcome = Expected<void, FetchError>;

FetchError cancelled_error() {
  return {.kind = FetchError::Kind::cancelled, .text = "transfer cancelled", .status = 0};
}
FetchError abandoned_error() {
  return {.kind = FetchError::Kind::abandoned, .text = "transfer abandoned", .status = 0};
}
FetchError transport(std::string text, long status = 0) {
  return {.kind = FetchError::Kind::transport, .text = std::move(text), .status = status};
}

// One transfer, owned by the thread that waits in `fetch`, which stays until the loop has
// given its outcome; after that the loop never touches it again.
struct Transfer {
  // The range is inclusive, so first 0 and last 99 become "0-99", which is 100 bytes; an empty
  // text later means that no range is asked for. With 4 MiB held, the transfer pauses at 4 MiB and
  // resumes at 1 MiB.
  Transfer(std::string url_, std::optional<ByteRange> range, std::size_t held)
      : url(std::move(url_)), pause_at(held), resume_at(held / 4) {
    if (range) range_text = std::to_string(range->first) + "-" + std::to_string(range->last);
  }

  std::string url;
  std::string range_text;
  // The transfer pauses while its caller holds `pause_at` bytes unread, until it is down to
  // `resume_at`.
  std::size_t pause_at;
  std::size_t resume_at;

  // Only the loop's thread touches these.
  CURL* easy = nullptr;
  // curl keeps a pointer to this buffer, so it has to live as long as the easy handle; the handle
  // is cleaned up before the outcome is given.
  char error_text[CURL_ERROR_SIZE] = {};
  // Settled at the first body byte: an error answer's body is dropped, not handed over.
  bool routed = false;
  bool error_answer = false;

  // Shared between the loop and the waiting caller.
  std::mutex mutex;
  // One condition serves the start, the blocks and the outcome; a single thread ever waits on it,
  // so notify_one is enough.
  std::condition_variable changed;
  std::optional<AnswerStart> start;
  std::deque<std::string> blocks;
  // The sum of the sizes in `blocks`, changed together with it under the mutex.
  std::size_t queued = 0;
  bool paused = false;      // by the loop, for a full queue
  // Limits the caller to one wakeup per pause; the loop clears it when it resumes the transfer.
  bool wake_asked = false;  // the caller asked the loop to look at the pause again
  bool abandoned = false;   // by the caller
  std::optional<Outcome> outcome;

  void settle(Outcome result) {
    const std::lock_guard lock(mutex);
    outcome = std::move(result);
    // Notified with the lock still held: the caller may return and destroy this object, condition
    // included, as soon as it can take the mutex.
    changed.notify_one();
  }
};

AnswerStart answer_start(CURL* easy, long status) {
  AnswerStart start{.status = status, .range = std::nullopt};
  curl_header* header = nullptr;
  // Index -1 asks for the header of the last request, so one sent along with a redirect is not
  // taken for the final answer's.
  if (status == 206 && curl_easy_header(easy, "Content-Range", 0, CURLH_HEADER, -1, &header) == CURLHE_OK)
    start.range = parse_content_range(header->value);
  return start;
}

// Decides at the first byte (or at the end of a body-less answer) whether the caller sees
// the answer.
void route(Transfer& transfer) {
  // Runs for every body block and once more at a successful end, but only the first call decides.
  if (transfer.routed) return;
  transfer.routed = true;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  transfer.error_answer = status >= 400;
  if (transfer.error_answer) return;
  const AnswerStart start = answer_start(transfer.easy, status);
  const std::lock_guard lock(transfer.mutex);
  transfer.start = start;
  transfer.changed.notify_one();
}

// Returning the full length tells curl the bytes are consumed, which is also how an error answer's
// body is read and dropped.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  route(*transfer);
  if (transfer->error_answer) return length;
  const std::lock_guard lock(transfer->mutex);
  // Makes curl end the transfer with a write error, which `finish` reports as abandoned because it
  // tests that flag first.
  if (transfer->abandoned) return CURL_WRITEFUNC_ERROR;
  // Tested before the block is added, so the queue can pass `pause_at` by less than one block. On
  // a pause nothing is stored: curl keeps the bytes and delivers them again after the resume.
  if (transfer->queued >= transfer->pause_at) {
    transfer->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  transfer->blocks.emplace_back(data, length);
  transfer->queued += length;
  transfer->changed.notify_one();
  return length;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// None for empty text, for a sign or space, and for a value that does not fit 64 bits, which
// from_chars reports as an error.
std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  if (!all_digits(text)) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ContentRange> parse_content_range(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (!value.starts_with("bytes ")) return std::nullopt;
  value.remove_prefix(6);
  const auto dash = value.find('-');
  const auto slash = value.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
  const auto first = number(value.substr(0, dash));
  const auto last = number(value.substr(dash + 1, slash - dash - 1));
  const auto total = number(value.substr(slash + 1));
  if (!first || !last || !total || *first > *last || *last >= *total) return std::nullopt;
  return ContentRange{.bytes = {.first = *first, .last = *last}, .total = *total};
}

// State of the network thread. It is destroyed only after that thread is joined, or when setup
// failed before the thread began, in which case either curl pointer may be null.
struct FileTransfers::Loop {
  HttpOptions options;
  std::size_t held_per_transfer = 0;
  SharedTrustStore trust;
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  std::thread thread;

  // Guards `queued`, `cancelled` and `stopping`. The Transfer pointers are borrowed from callers
  // blocked in `fetch`.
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
  void drop(Transfer& transfer, Outcome outcome);
  void look_at_callers();
  void drop_all_active();
};

void FileTransfers::Loop::begin(Transfer& transfer) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    transfer.settle(Unexpected(transport("cannot set up an HTTP connection handle")));
    return;
  }
  transfer.easy = easy;
  CURLcode set = CURLE_OK;
  // Keeps the first failure and skips the options after it, so one check at the end covers them
  // all.
  const auto option = [&](CURLoption name, auto value) {
    if (set == CURLE_OK) set = curl_easy_setopt(easy, name, value);
  };
  // Lets `run` find the transfer again from a finished easy handle.
  option(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
  option(CURLOPT_ERRORBUFFER, transfer.error_text);
  option(CURLOPT_URL, transfer.url.c_str());
  option(CURLOPT_SHARE, share);
  if (set == CURLE_OK) set = apply_request_policy(easy, options, trust.get());
  option(CURLOPT_BUFFERSIZE, receive_buffer);
  option(CURLOPT_WRITEFUNCTION, on_body);
  option(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  if (!transfer.range_text.empty()) option(CURLOPT_RANGE, transfer.range_text.c_str());
  // Only a handle the multi accepted enters `active`; otherwise it is freed here directly, with
  // nothing to remove from the multi.
  if (set == CURLE_OK && curl_multi_add_handle(multi, easy) == CURLM_OK) {
    active.push_back(&transfer);
    return;
  }
  curl_easy_cleanup(easy);
  transfer.easy = nullptr;
  transfer.settle(Unexpected(transport(set != CURLE_OK ? curl_easy_strerror(set) : "cannot start the transfer")));
}

void FileTransfers::Loop::finish(Transfer& transfer, CURLcode result) {
  // An answer without a body never reached `on_body`, so its start is published here, ahead of the
  // outcome.
  if (result == CURLE_OK) route(transfer);
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  const char* final_url = nullptr;
  curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &final_url);
  const std::string answered_url = final_url != nullptr ? final_url : transfer.url;
  bool abandoned = false;
  {
    // The flag is copied and the lock released, because `drop` ends in `settle`, which takes the
    // same mutex.
    const std::lock_guard lock(transfer.mutex);
    abandoned = transfer.abandoned;
  }
  if (abandoned) {
    drop(transfer, Unexpected(abandoned_error()));
  } else if (result != CURLE_OK) {
    drop(transfer, Unexpected(transport(transfer_error_text(transfer.error_text, result, transfer.url))));
  } else if (status >= 400 && status <= 599) {
    drop(transfer, Unexpected(transport(http_status_error_text(status, answered_url), status)));
  } else {
    drop(transfer, {});
  }
}

// Takes the transfer out of the loop and gives its caller the outcome: the last touch.
void FileTransfers::Loop::drop(Transfer& transfer, Outcome outcome) {
  std::erase(active, &transfer);
  // The handle leaves the multi before it is freed, and both happen before the caller is released,
  // since curl still points into the transfer.
  curl_multi_remove_handle(multi, transfer.easy);
  curl_easy_cleanup(transfer.easy);
  transfer.easy = nullptr;
  transfer.settle(std::move(outcome));
}

// Ends the transfers whose callers gave up, and resumes those paused for a queue that its
// caller has since drained.
void FileTransfers::Loop::look_at_callers() {
  // Gathered first and acted on afterwards: `drop` erases from `active`, which would break the
  // iteration, and locks the transfer's mutex again.
  std::vector<Transfer*> to_drop;
  std::vector<Transfer*> to_resume;
  for (Transfer* transfer : active) {
    const std::lock_guard lock(transfer->mutex);
    if (transfer->abandoned) {
      to_drop.push_back(transfer);
    } else if (transfer->paused && transfer->queued <= transfer->resume_at) {
      // Cleared before the resume, since `on_body` may run inside it and set the pause anew.
      transfer->paused = false;
      transfer->wake_asked = false;
      to_resume.push_back(transfer);
    }
  }
  for (Transfer* transfer : to_drop) drop(*transfer, Unexpected(abandoned_error()));
  // Resuming may hand over data at once, or pause again: the transfer's lock is not held.
  for (Transfer* transfer : to_resume) curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
}

void FileTransfers::Loop::drop_all_active() {
  while (!active.empty()) drop(*active.back(), Unexpected(cancelled_error()));
}

void FileTransfers::Loop::run() {
  for (;;) {
    std::vector<Transfer*> incoming;
    bool cancel_now = false;
    bool stop_now = false;
    {
      const std::lock_guard lock(mutex);
      // Taken out under the lock so that callers can queue more while the handles are being set
      // up.
      incoming.swap(queued);
      cancel_now = cancelled;
      stop_now = stopping;
    }
    for (Transfer* transfer : incoming) {
      // A transfer queued just before the cancellation has no handle yet, so it is settled
      // directly rather than dropped.
      if (cancel_now) {
        transfer->settle(Unexpected(cancelled_error()));
      } else {
        begin(*transfer);
      }
    }
    if (cancel_now) drop_all_active();
    // Stopping is set together with `cancelled`, so nothing is active by now and later calls to
    // `fetch` are refused before they queue.
    if (stop_now) return;
    look_at_callers();

    int running = 0;
    // Body callbacks run inside this call, on this thread.
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      void* owner = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
      // The result is passed by value: `finish` removes the handle, after which the message is no
      // longer valid.
      finish(*static_cast<Transfer*>(owner), message->data.result);
    }
    // Sleeps until a socket is ready, a wakeup comes or a second passes. A wakeup sent before the
    // poll begins makes it return at once, so a request made since the swap above is not left
    // waiting.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

Result<std::unique_ptr<FileTransfers>> FileTransfers::start(HttpOptions options, std::size_t held_per_transfer) {
  if (const CURLcode init = curl_global_ready(); init != CURLE_OK)
    return fail(CommandError::network(curl_easy_strerror(init)));
  auto loop = std::make_unique<Loop>();
  auto trust = shared_trust_store(options.extra_ca_file);
  if (!trust) return fail(std::move(trust).error());
  loop->trust = std::move(*trust);
  loop->options = std::move(options);
  // With 0, `on_body` would pause even on an empty queue (0 >= 0) and no body could ever get
  // through.
  loop->held_per_transfer = std::max<std::size_t>(held_per_transfer, 1);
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
  // Started last: the thread reads the options and handles without a lock, so they must be
  // complete. It holds a raw pointer, which stays valid because the Loop itself never moves.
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
  // Cuts the poll short so that the join does not wait out its timeout.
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

Expected<void, FetchError> FileTransfers::fetch(const std::string& url, std::optional<ByteRange> range,
                                                BodySink& sink) {
  Transfer transfer(url, range, loop_->held_per_transfer);
  {
    const std::lock_guard lock(loop_->mutex);
    // Checked under the lock that guards the queue, so no transfer can be added after the thread's
    // last look at it and wait forever.
    if (loop_->cancelled) return Unexpected(cancelled_error());
    loop_->queued.push_back(&transfer);
  }
  curl_multi_wakeup(loop_->multi);

  bool gave_up = false;
  // Does not return from `fetch`: the loop still points at the transfer on this stack, so the
  // caller goes on waiting for the outcome. Emptying the queue frees the memory meanwhile.
  const auto give_up = [&] {
    gave_up = true;
    {
      const std::lock_guard lock(transfer.mutex);
      transfer.abandoned = true;
      transfer.blocks.clear();
      transfer.queued = 0;
    }
    curl_multi_wakeup(loop_->multi);
  };
  for (;;) {
    std::unique_lock lock(transfer.mutex);
    transfer.changed.wait(lock, [&] { return transfer.start || !transfer.blocks.empty() || transfer.outcome; });
    // Cancellation goes ahead of blocks still queued; with other outcomes the sink first gets
    // everything that arrived.
    if (transfer.outcome && !transfer.outcome->has_value() &&
        transfer.outcome->error().kind == FetchError::Kind::cancelled)
      return std::move(*transfer.outcome);
    if (transfer.start) {
      const AnswerStart start = *std::exchange(transfer.start, std::nullopt);
      // The sink runs without the lock, so a slow write does not hold up the network thread in
      // `on_body`.
      lock.unlock();
      if (!gave_up && !sink.begin(start)) give_up();
      continue;
    }
    if (!transfer.blocks.empty()) {
      const std::string block = std::move(transfer.blocks.front());
      transfer.blocks.pop_front();
      transfer.queued -= block.size();
      // With 4 MiB held, true for the block that brings a paused queue down to 1 MiB or less, and
      // not again until the loop has resumed the transfer.
      const bool wake = transfer.paused && !transfer.wake_asked && transfer.queued <= transfer.resume_at;
      if (wake) transfer.wake_asked = true;
      lock.unlock();
      if (wake) curl_multi_wakeup(loop_->multi);
      if (!gave_up && !sink.take(block)) give_up();
      continue;
    }
    Outcome outcome = std::move(*transfer.outcome);
    // The transfer may have completed before the loop saw the flag; a sink that refused still gets
    // the abandoned failure.
    if (gave_up) return Unexpected(abandoned_error());
    return outcome;
  }
}

}  // namespace orvane::common
