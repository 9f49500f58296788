// The notifier's sources in the running launcher.

#include "common/http_client.hpp"
#include "common/url.hpp"
#include "desktop/notifier.hpp"
#include "install_record/record_store.hpp"
#include "core/data_folder.hpp"
#include "modpack/hub_manifest.hpp"
#include "social/hub_feed.hpp"

namespace orvane::desktop {
namespace {

// None comes from three cases: no record path, a load that failed, and a load that worked but
// found no record. The outer test on `record` covers the second, the inner one the third.
std::optional<std::string> installed_pack_version() {
  const auto path = core::install_json_path();
  if (!path) return std::nullopt;
  const auto record = install_record::load_install_record(*path);
  if (!record || !*record) return std::nullopt;
  return (*record)->modpack_version;
}

}  // namespace

NotifierSources hub_notifier_sources() {
  NotifierSources sources;
  sources.open_hub = []() -> std::optional<HubCheck> {
    auto client = common::http_client();
    if (!client) return std::nullopt;
    // Both closures below need the one client after this lambda has returned, and std::function
    // only holds copyable targets, so the client is shared between them and goes away with the
    // last of them.
    auto shared = std::make_shared<common::HttpClient>(std::move(*client));
    const std::string base = common::hub_base_url();
    HubCheck hub;
    hub.latest_version = [shared, base]() -> std::optional<std::string> {
      auto versions = modpack::fetch_versions(*shared, base);
      if (!versions || versions->empty()) return std::nullopt;
      // The front entry is taken as it stands, with no comparison of versions: the order of the
      // fetched list decides what counts as latest.
      return versions->front().version;
    };
    hub.feed = [shared, base](std::string_view lang) -> std::optional<common::Json> {
      auto feed = social::fetch_launcher_feed(*shared, base, lang);
      if (!feed) return std::nullopt;
      return std::move(*feed);
    };
    return hub;
  };
  sources.installed_version = installed_pack_version;
  return sources;
}

}  // namespace orvane::desktop
