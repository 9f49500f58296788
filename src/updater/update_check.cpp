/*
 * Asks the hub for its release and returns it only if it is newer, keeping "nothing to offer" (an
 * empty optional) apart from an error.
 */
#include "updater/update_check.hpp"

namespace orvane::updater {

common::Result<std::optional<Release>> check_for_update(common::HttpClient& client, std::string_view address,
                                                        std::string_view platform_key, const SemanticVersion& current) {
  if (!address.starts_with("https://"))
    return common::Unexpected(common::CommandError::message("adresse de mise à jour non https"));
  auto response = client.get(std::string(address), {{"Accept", "application/json"}});
  if (!response) return common::Unexpected(std::move(response).error());
  // Tested before the body is read, since 204 also lies within 200..299 and its empty body would
  // fail as JSON.
  if (response->status == 204) return std::optional<Release>{};
  if (response->status < 200 || response->status > 299)
    return common::Unexpected(
        common::CommandError::network(common::http_status_error_text(response->status, response->final_url)));
  auto release = read_release(response->body, platform_key);
  if (!release)
    return common::Unexpected(common::CommandError::json("version du launcher illisible : " + release.error()));
  // Equality offers nothing either; build data was dropped in parsing, so "1.2.0+b" equals 1.2.0.
  if (compare_versions(release->parsed_version, current) <= 0) return std::optional<Release>{};
  return std::optional<Release>(std::move(*release));
}

}  // namespace orvane::updater
