#pragma once
// Asking the hub whether a newer launcher exists.

#include <optional>
#include <string_view>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "updater/release.hpp"

namespace orvane::updater {

// GETs `address` (https only) asking for JSON. A 204 answer, or a release whose version
// does not come after `current`, offers nothing; a release for `platform_key` that does is
// the offer. A non-success status, a transport failure or an answer that is not a release
// is an error.
[[nodiscard]] common::Result<std::optional<Release>> check_for_update(common::HttpClient& client,
                                                                      std::string_view address,
                                                                      std::string_view platform_key,
                                                                      const SemanticVersion& current);

}  // namespace orvane::updater
