#pragma once
// The hub's signed modpack manifest and its list of pack versions. Nothing here is retried
// or written anywhere: a failure is final for the call and the caller decides. Requests go
// through the caller's client (one per command or task), on the caller's thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "modpack/manifest.hpp"

namespace orvane::modpack {

// "{base}/v1/modpack/manifest", with "?version={version, percent-encoded}" when one is given.
[[nodiscard]] std::string manifest_url(std::string_view base, const std::optional<std::string>& version);

// Fetches the manifest of `version` (the newest when none), verifies its signature with the
// built-in key, reads it, checks its entries and keeps the first entry of each destination
// (`drop_repeated_destinations`). Fails with the network error (transport,
// status 400-599, body), the envelope and signature messages of signed_manifest.hpp,
// "manifest invalide ({error}) : {url}", the entry messages of manifest_checks.hpp, or
// "manifest {got} reçu au lieu de {wanted}" when another version than the one asked came back.
[[nodiscard]] common::Result<Manifest> fetch_manifest(common::HttpClient& client, std::string_view base,
                                                      const std::optional<std::string>& version);

// The hub's list of pack versions, newest first as the hub sent it (unsigned). Fails with the
// network error or "réponse de l'API invalide ({error}) : {url}".
[[nodiscard]] common::Result<std::vector<VersionInfo>> fetch_versions(common::HttpClient& client,
                                                                      std::string_view base);

}  // namespace orvane::modpack
