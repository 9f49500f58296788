#pragma once
// The hub's news feed, which needs no session: the front end shows it and the notifier
// reads its first post.

#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "common/json_read.hpp"

namespace orvane::social {

// "fr" for exactly "fr", "en" for any other text ("FR", "fr-FR" and "" included).
[[nodiscard]] std::string feed_language(std::string_view lang);

// GET "/v1/launcher/feed?lang=" and the feed language, without authorisation. A transport
// failure, a status 400..599 or a body that is not JSON fails with the network kind.
[[nodiscard]] common::Result<common::Json> fetch_launcher_feed(common::HttpClient& client, std::string_view hub_base,
                                                               std::string_view lang);

}  // namespace orvane::social
