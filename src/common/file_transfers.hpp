#pragma once
// The network side of one download run. A single thread drives a curl multi handle, so all
// transfers of the run share one connection pool, and one share handle keeps the run's DNS
// answers and TLS sessions. Callers on any number of threads hand it a URL and a sink and
// wait: the network thread only receives, and hands each block of the body to the waiting
// caller, whose own thread writes and hashes it. A caller that falls behind pauses its own
// transfer (a few MiB at most are held for it), never the others.
//
// Every transfer follows the launcher's rules for requests (`HttpOptions`: User-Agent,
// limits, http and https only, redirects included, peer verification, extra CA file).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/command_error.hpp"
#include "common/http_client.hpp"

namespace orvane::common {

// Bytes `first` to `last` of a body, both included.
struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

// "Content-Range: bytes FIRST-LAST/TOTAL" of an answer.
struct ContentRange {
  ByteRange bytes;
  std::uint64_t total = 0;
};

// What a final answer below 400 said before its body.
struct AnswerStart {
  long status = 0;
  // Present only when the answer is a 206 with a well-formed header.
  std::optional<ContentRange> range;
};

// Receives one answer's body, on the thread that waits in `fetch`.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // Once, before any byte of a final answer below 400 (also of one without a body). False
  // abandons the transfer.
  virtual bool begin(const AnswerStart& start) = 0;
  // The next bytes of the body, in order. False abandons the transfer.
  virtual bool take(std::span<const char> bytes) = 0;
};

struct FetchError {
  enum class Kind {
    transport,  // no usable answer: the client's description is in `text`
    abandoned,  // the sink returned false; it knows why
    cancelled,  // the run was cancelled before or during the transfer
  };
  Kind kind = Kind::transport;
  std::string text;
  long status = 0;  // of a final answer from 400 to 599
};

class FileTransfers {
 public:
  // What the network thread holds at most for one caller before it pauses that transfer.
  static constexpr std::size_t default_held_per_transfer = 4 * 1024 * 1024;

  // Starts the run's thread; a network error when curl cannot be set up or the extra CA
  // file is unusable. A transfer whose caller has `held_per_transfer` bytes waiting pauses
  // until the caller is down to a quarter of that.
  [[nodiscard]] static Result<std::unique_ptr<FileTransfers>> start(
      HttpOptions options, std::size_t held_per_transfer = default_held_per_transfer);
  // Cancels what is still in flight and joins the thread.
  ~FileTransfers();
  FileTransfers(const FileTransfers&) = delete;
  FileTransfers& operator=(const FileTransfers&) = delete;

  // GETs `url` (asking only for `range` when given), blocking the calling thread until the
  // transfer ends; the sink's calls happen on this thread. Success once the whole answer
  // arrived. A final status from 400 to 599 is a transport failure with the text "HTTP
  // status {code} {reason} for url ({url without query})", and the sink sees nothing of it.
  [[nodiscard]] Expected<void, FetchError> fetch(const std::string& url, std::optional<ByteRange> range,
                                                 BodySink& sink);

  // Ends the transfers in flight and every later `fetch` with a `cancelled` failure.
  // Returns at once; safe from any thread, also more than once.
  void cancel();

 private:
  struct Loop;
  explicit FileTransfers(std::unique_ptr<Loop> loop);
  std::unique_ptr<Loop> loop_;
};

// "bytes FIRST-LAST/TOTAL" with FIRST <= LAST < TOTAL; none for anything else.
[[nodiscard]] std::optional<ContentRange> parse_content_range(std::string_view value);

}  // namespace orvane::common
