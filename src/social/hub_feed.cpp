/*
 * Fetches the public news feed with a single GET and returns its JSON unread.
 */
#include "social/hub_feed.hpp"

#include "common/http_json.hpp"
#include "common/url.hpp"

namespace orvane::social {

std::string feed_language(std::string_view lang) { return lang == "fr" ? "fr" : "en"; }

common::Result<common::Json> fetch_launcher_feed(common::HttpClient& client, std::string_view hub_base,
                                                 std::string_view lang) {
  // The language is first reduced to "fr" or "en", so it needs no escaping in the query. The
  // status is tested before the body is read as JSON.
  auto response =
      common::error_for_status(client.get(common::join_url(hub_base, "/v1/launcher/feed?lang=" + feed_language(lang))));
  if (!response) return common::fail(std::move(response).error());
  return common::lenient_json_body(*response);
}

}  // namespace orvane::social
