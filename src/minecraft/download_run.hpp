#pragma once
// Fetching the installation's documents and files: one document with a bounded number of
// attempts, or one job list several files at a time, each file checked by SHA-1.

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "common/sleeper.hpp"
#include "minecraft/download_job.hpp"
#include "platform/platform.hpp"

namespace orvane::core {
struct App;
}

namespace orvane::minecraft {

// Attempts of one download: at most 4, waiting k × k × 500 ms before attempt k + 1.
inline constexpr int max_attempts = 4;
[[nodiscard]] constexpr std::chrono::milliseconds wait_before_attempt(int attempt) {
  return std::chrono::milliseconds(500 * (attempt - 1) * (attempt - 1));
}

// How a run reaches the network, waits between attempts and finishes files.
struct DownloadContext {
  common::HttpOptions http = {};
  common::Sleeper* sleeper = &common::system_sleeper();
  const platform::Platform* platform = &platform::current_platform();
  std::size_t max_in_flight = 16;
};

// The whole body of a GET of `url` through `client`, with the attempts above; a status from
// 400 to 599, a transport failure or a body that does not arrive whole fails the attempt.
// After the last failure: the message "téléchargement impossible ({error}) : {url}" with the
// last attempt's error. Blocks the calling thread.
[[nodiscard]] common::Result<std::string> fetch_bytes_with_retry(common::HttpClient& client, const std::string& url,
                                                                 common::Sleeper& sleeper);

// Brings every job of the list onto the disk, with at most `max_in_flight` requests at a
// time (one thread each), and returns when all are done or at the first failure, whose
// error it returns.
//
// A job whose destination already holds a regular file of the expected SHA-1 is not fetched;
// a folder there fails the job (`check_destination`). Any other job fetches its URL with the
// attempts above into the destination's temporary file, created afresh (`create_part`) and
// hashed on the way by the job's own thread; the file is renamed over the destination, which
// replaces whatever non-folder lay there, only when its SHA-1 is the expected one ("SHA-1
// invalide : {url}" otherwise). A failed job leaves no temporary file.
//
// The first request of a job asks for its first MiB ("Range"). A server that sends the whole
// file (a 200, or a 206 of all of it; a 416 for an empty file has it asked again without a
// range) has it received on that request. A larger file is fetched in 1 MiB byte ranges by
// every thread free for them, ahead of the jobs not started, each range with the attempts
// above and resuming where its last attempt stopped; the SHA-1 covers the whole file and
// the file is placed by the thread that completes its last range.
//
// Each completed job counts; "install-progress" {label, done, total} is sent when done is a
// multiple of 20 or equals total, with rising `done`, and never after a failure.
//
// At the first failure the jobs not started never start, transfers in flight are cancelled
// and retry waits cut short, and every job thread is joined before the call returns. Blocks
// the calling thread, which must not be the main thread.
[[nodiscard]] common::Status run_download_jobs(const JobList& list, core::App& app, const DownloadContext& context);

}  // namespace orvane::minecraft
