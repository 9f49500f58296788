#pragma once
// The network side of one download run. A single thread drives a curl multi handle, so all
// transfers of the run share one connection pool, and one share handle keeps the run's DNS
// answers and TLS sessions. Callers on any number of threads hand it a URL and an open file
// and wait: the body streams into the file and through a digest as it arrives, so no body is
// ever held whole in memory and the caller's thread does no network work.
//
// Every transfer follows the launcher's rules for requests (`HttpOptions`: User-Agent,
// limits, http and https only, redirects included, peer verification, extra CA file).

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

#include "common/command_error.hpp"
#include "common/digest.hpp"
#include "common/http_client.hpp"

namespace orvane::common {

struct FetchedBody {
  std::string digest_hex;  // lowercase
  std::uint64_t size = 0;
};

struct FetchError {
  enum class Kind {
    transport,  // no usable answer: the client's description is in `text`
    write,      // the file could not take the body: `io` says why
    cancelled,  // the run was cancelled before or during the transfer
  };
  Kind kind = Kind::transport;
  std::string text;
  std::error_code io;
};

class FileTransfers {
 public:
  // Starts the run's thread; a network error when curl cannot be set up or the extra CA
  // file is unusable.
  [[nodiscard]] static Result<std::unique_ptr<FileTransfers>> start(HttpOptions options);
  // Cancels what is still in flight and joins the thread.
  ~FileTransfers();
  FileTransfers(const FileTransfers&) = delete;
  FileTransfers& operator=(const FileTransfers&) = delete;

  // GETs `url`, blocking the calling thread until the transfer ends. The body of a final
  // answer below 400 is written to `fd` from its current position and hashed with `kind`.
  // A final status from 400 to 599 is a transport failure with the text "HTTP status
  // {code} {reason} for url ({url without query})", and nothing is written. `fd` is only
  // written, never closed.
  [[nodiscard]] Expected<FetchedBody, FetchError> fetch(const std::string& url, int fd, DigestKind kind);

  // Ends the transfers in flight and every later `fetch` with a `cancelled` failure.
  // Returns at once; safe from any thread, also more than once.
  void cancel();

 private:
  struct Loop;
  explicit FileTransfers(std::unique_ptr<Loop> loop);
  std::unique_ptr<Loop> loop_;
};

}  // namespace orvane::common
