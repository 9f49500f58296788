#pragma once
// Installing a launcher release over the running program. The file is downloaded into a
// temporary file beside the program (the same folder, so the final rename is atomic),
// streamed to disk as it arrives, verified against the built-in minisign key, given the
// running program's mode, flushed to disk, and renamed over the program. Any failure
// removes the temporary file and leaves the program's bytes as they were.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "updater/release.hpp"

namespace orvane::updater {

// The largest program file accepted when the release states no size.
inline constexpr std::uint64_t program_size_cap = 512ULL * 1024 * 1024;

struct UpdateTarget {
  // The running program's path, read when it started.
  std::filesystem::path program;
  // The version the program runs; a release that does not come after it is refused.
  SemanticVersion current;
  // Standard Base64 of the trusted minisign public-key file.
  std::string public_key_base64;
};

struct DownloadProgress {
  // Once, before the first byte: the expected size when the release states it.
  std::function<void(std::optional<std::uint64_t> expected)> started;
  // For each part of the body written to disk, its size.
  std::function<void(std::uint64_t bytes)> received;
  // Checked as parts arrive: returning true stops the download (an error, nothing installed).
  std::function<bool()> stop_requested;
};

// Downloads `release` with `client` and puts it in place of `target.program`. Fails, with
// the program untouched and no file left beside it, when the release is not newer, the key
// or the signature cannot be read, the folder cannot be written (a French text saying
// so), the download fails, is cut or exceeds the stated size (else `program_size_cap`), or
// the signature does not verify.
[[nodiscard]] common::Status install_release(common::HttpClient& client, const Release& release,
                                             const UpdateTarget& target, const DownloadProgress& progress);

}  // namespace orvane::updater
