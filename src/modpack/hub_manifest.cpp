/*
 * Fetches the hub's documents and turns them into checked values. For a manifest the order
 * matters: the signature is verified on the raw body, only the verified payload is parsed, then
 * its entries are checked, repeats dropped and the version compared. The versions list takes the
 * shorter path of fetching and parsing. Each step passes its error straight up.
 */
#include "modpack/hub_manifest.hpp"

#include "common/url.hpp"
#include "modpack/manifest_checks.hpp"
#include "modpack/signed_manifest.hpp"

namespace orvane::modpack {
namespace {

common::Result<std::string> get_body(common::HttpClient& client, const std::string& url) {
  // A refused status becomes an error here, so an error page never reaches the parsers as a
  // document.
  auto response = common::error_for_status(client.get(url));
  if (!response) return common::fail(std::move(response).error());
  return std::move(response->body);
}

}  // namespace

std::string manifest_url(std::string_view base, const std::optional<std::string>& version) {
  std::string url = common::join_url(base, "/v1/modpack/manifest");
  if (version) {
    url += '?';
    // Encoding keeps a '&' or '#' in the version inside the parameter's value.
    url += common::encode_form({{"version", *version}});
  }
  return url;
}

common::Result<Manifest> fetch_manifest(common::HttpClient& client, std::string_view base,
                                        const std::optional<std::string>& version) {
  const std::string url = manifest_url(base, version);
  auto body = get_body(client, url);
  if (!body) return common::fail(std::move(body).error());

  auto payload = verify_signed_manifest(*body);
  if (!payload) return common::fail(std::move(payload).error());

  auto manifest = read_manifest(*payload);
  if (!manifest) return common::fail_message("manifest invalide (" + manifest.error() + ") : " + url);

  // Runs before repeats are dropped, so a bad entry refuses the manifest even if it repeats an
  // earlier destination.
  if (auto checked = validate_manifest(*manifest); !checked) return common::fail(std::move(checked).error());
  drop_repeated_destinations(manifest->files);

  // The signature holds for any version the hub signed, so only this comparison notices a
  // different one. When none was asked for, whatever came is accepted.
  if (version && manifest->version != *version)
    return common::fail_message("manifest " + manifest->version + " reçu au lieu de " + *version);
  return std::move(*manifest);
}

common::Result<std::vector<VersionInfo>> fetch_versions(common::HttpClient& client, std::string_view base) {
  const std::string url = common::join_url(base, "/v1/modpack/versions");
  auto body = get_body(client, url);
  if (!body) return common::fail(std::move(body).error());

  auto versions = read_versions_list(*body);
  if (!versions) return common::fail_message("réponse de l'API invalide (" + versions.error() + ") : " + url);
  return std::move(*versions);
}

}  // namespace orvane::modpack
