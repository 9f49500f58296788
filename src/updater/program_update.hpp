#pragma once
// Installing a launcher release over the running program. The file is downloaded into a
// temporary file beside the program (the same folder, so the final rename is atomic),
// streamed to disk as it arrives, verified against the built-in minisign key, given the
// running program's mode, flushed to disk, and renamed over the program. Any failure
// removes the temporary file and leaves the program's bytes as they were; the temporary
// files that a killed launcher left there go at the next update check (each start) or
// install (`remove_leftovers_beside`).
//
// The signature's trusted comment is signed with the file, and the operator's signing step
// writes "orvane-launcher {version}" into it: a file is accepted only as the release whose
// version its comment names, so that an older build, validly signed, cannot be offered
// under a newer version.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "updater/release.hpp"
#include "updater/update_download.hpp"

namespace orvane::updater {

// The largest program file accepted, whatever size the release states.
inline constexpr std::uint64_t program_size_cap = 512ULL * 1024 * 1024;

// The trusted comment that the signature of the release `version` must carry.
[[nodiscard]] std::string expected_trusted_comment(std::string_view version);

struct UpdateTarget {
  // The running program's path, read when it started.
  std::filesystem::path program;
  // The version the program runs; a release that does not come after it is refused.
  SemanticVersion current;
  // Standard Base64 of the trusted minisign public-key file.
  std::string public_key_base64;
};

// Downloads `release` with `options` and puts it in place of `target.program`. Fails, with
// the program untouched and no file of this run left beside it, when the release is not
// newer, the key or the signature cannot be read, the signature's trusted comment is not
// `expected_trusted_comment(release.version)`, the release states a size above
// `program_size_cap`, the folder cannot be written (a French text saying so), the download
// fails, is cut, stopped or exceeds the stated size (else `program_size_cap`), or the
// signature does not verify.
[[nodiscard]] common::Status install_release(const common::HttpOptions& options, const Release& release,
                                             const UpdateTarget& target, const DownloadProgress& progress);

}  // namespace orvane::updater
