#pragma once
// Downloading one pack file into place: resumed from its ".part" file with a range request,
// hashed with SHA-256 on the way, and renamed over its destination only when the digest is
// the manifest's.

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "common/sleeper.hpp"
#include "modpack/manifest.hpp"

namespace orvane::modpack {

// One selected manifest entry and where it goes.
struct SyncJob {
  RemoteFile file;
  std::filesystem::path dest;
};

// The two host names (host[:port]) of the mod file host: a 404 from the edge is asked again
// of the media host.
struct PackHosts {
  std::string edge;
  std::string media;
};

// From the settings in force.
[[nodiscard]] PackHosts pack_hosts_from_settings();

// Attempts of one pack file: at most 3, waiting 1500 ms before the second and 4500 ms
// before the third.
inline constexpr int pack_attempts = 3;
[[nodiscard]] std::chrono::milliseconds pack_wait_before_attempt(int attempt);

// `url` with its host[:port] replaced by `host`; unchanged when it has no "scheme://".
[[nodiscard]] std::string replace_url_host(std::string_view url, std::string_view host);
// The host[:port] of `url` (user info dropped); empty when it has none.
[[nodiscard]] std::string url_host(std::string_view url);

// Brings `job.file` to `job.dest` and returns its SHA-256 in lowercase hex.
//
// Each attempt asks for the bytes from the size of the ".part" file on ("Range"); a 206
// resumes it (its bytes count in the digest), any other success starts it afresh. A 416 to a
// range request means the ".part" may already be whole: when its digest is the manifest's it
// is renamed into place, otherwise it is deleted and the file fetched afresh in the same
// attempt. A transport failure, a status from 400 to 599 or a body cut short ends the
// attempt and keeps the ".part" for the next one; a digest that differs deletes it
// ("hash invalide pour {path}"). A folder that cannot be created or a ".part" that cannot be
// written is the io error; a failed rename is the io error at once, the ".part" deleted. `stop` cuts retry waits short and
// abandons a transfer in flight (its ".part" stays). Blocks the calling thread.
[[nodiscard]] common::Result<std::string> download_modpack_file(common::HttpClient& client, const SyncJob& job,
                                                                const PackHosts& hosts, common::Sleeper& sleeper,
                                                                std::stop_token stop);

}  // namespace orvane::modpack
