#pragma once
// The download of a launcher release's program file into the temporary file beside the
// program: streamed to disk as it arrives, within a byte bound, and stopped at once on
// request, also while the server sends nothing (a closing launcher never waits for the
// transfer's stall limit).

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "updater/temporary_file.hpp"

namespace orvane::updater {

inline constexpr const char* download_stopped_text = "téléchargement de la mise à jour interrompu";

struct DownloadProgress {
  // Once, before the first byte: the expected size when the release states it.
  std::function<void(std::optional<std::uint64_t> expected)> started;
  // For each part of the body written to disk, its size.
  std::function<void(std::uint64_t bytes)> received;
  // A stop requested ends the download within moments, whatever the server does; it fails
  // with `download_stopped_text`.
  std::stop_token stop;
};

// GETs `url` with `options` into `file`. Fails, with what `file` holds left to its owner,
// on a transport failure or an answer outside 200..299 (the network kind), past `limit`
// bytes, with fewer bytes than `expected` when it is given, on a write failure, or on stop.
[[nodiscard]] common::Status download_update(const common::HttpOptions& options, const std::string& url,
                                             std::optional<std::uint64_t> expected, std::uint64_t limit,
                                             TemporaryFile& file, const DownloadProgress& progress);

}  // namespace orvane::updater
