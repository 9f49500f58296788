/*
 * Asks the hub for the latest pack version and the news feed, pausing between passes, and shows a
 * notification when either differs from what was last recorded. One `Seen` record is loaded after
 * the first wait, updated by both checks and saved after each pass that could open the hub. The
 * loop runs on the caller's thread until the stop token is raised.
 */
#include "desktop/notifier.hpp"

#include <chrono>

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "core/data_file.hpp"
#include "desktop/tray.hpp"
#include "core/data_folder.hpp"

namespace orvane::desktop {
namespace {

constexpr std::chrono::seconds first_wait{60};
// Counted from the end of one pass to the start of the next, so passes never overlap.
constexpr std::chrono::seconds pass_interval{600};

Seen read_seen(const common::Json& value) {
  const common::ObjectReader object(value, "notified");
  return Seen{object.optional("pack", common::read_string), object.optional("news", common::read_string)};
}

common::OrderedJson text_or_null(const std::optional<std::string>& text) {
  return text ? common::OrderedJson(*text) : common::OrderedJson(nullptr);
}

// The newest post's url and title, when the feed's `news` is a list whose first element
// is an object with a `url` string.
struct Post {
  std::string url;
  std::string title;
};

std::optional<Post> first_post(const common::Json& feed) {
  if (!feed.is_object()) return std::nullopt;
  const auto news = feed.find("news");
  // The empty test must come before `front`, which needs an element to return.
  if (news == feed.end() || !news->is_array() || news->empty()) return std::nullopt;
  const common::Json& post = news->front();
  if (!post.is_object()) return std::nullopt;
  const auto url = post.find("url");
  if (url == post.end() || !url->is_string()) return std::nullopt;
  const auto title = post.find("title");
  // A post without a usable title still counts, with an empty title, because only the url decides
  // whether it is new.
  return Post{url->get<std::string>(), title != post.end() && title->is_string() ? title->get<std::string>() : ""};
}

// Without an answer from the hub it returns early and leaves `seen.pack` as it was, so the next
// pass compares against the same version.
void check_pack(core::App& app, const NotifierSources& sources, const HubCheck& hub, bool notifications, Seen& seen) {
  const auto latest = hub.latest_version();
  if (!latest) return;
  // Sent on each pass that learns the version, whatever the notification setting.
  app.host.emit_event("pack-latest", common::write_compact(common::OrderedJson(*latest)));
  const auto installed = sources.installed_version();
  // With 1.4 recorded and installed, a latest version of 1.5 notifies. With nothing recorded yet,
  // no pack installed, or 1.5 already installed, it does not.
  if (seen.pack && *latest != *seen.pack && installed && *latest != *installed && notifications) {
    const bool french = ui_is_french(app);
    app.host.show_notification(
        french ? "Mise à jour disponible" : "Update available",
        french ? "Le pack " + *latest + " est prêt à être installé." : "Pack " + *latest + " is ready to install.");
  }
  // Recorded even when nothing was shown, so switching notifications on later does not announce a
  // version already passed over.
  seen.pack = *latest;
}

void check_news(core::App& app, const HubCheck& hub, bool notifications, Seen& seen) {
  const bool french = ui_is_french(app);
  const auto feed = hub.feed(french ? "fr" : "en");
  if (!feed) return;
  auto post = first_post(*feed);
  if (!post) return;
  // The first post ever seen is only recorded, so a new player is not notified of old news.
  if (seen.news && post->url != *seen.news && notifications) {
    app.host.show_notification(french ? "Nouvelle actu" : "New post", post->title);
  }
  seen.news = std::move(post->url);
}

}  // namespace

Seen load_seen() { return core::read_data_file(core::notified_json_path(), read_seen).value_or(Seen{}); }

std::string seen_text(const Seen& seen) {
  common::OrderedJson json = common::OrderedJson::object();
  json["pack"] = text_or_null(seen.pack);
  json["news"] = text_or_null(seen.news);
  return common::write_compact(json);
}

// A failed write is ignored: the caller's record still prevents repeats while the process runs.
void save_seen(const Seen& seen) {
  const auto path = core::notified_json_path();
  if (!path) return;
  (void)common::write_file_atomic(*path, seen_text(seen));
}

bool notifier_pass(core::App& app, const NotifierSources& sources, Seen& seen) {
  const auto hub = sources.open_hub();
  if (!hub) return false;
  // Read once per pass, so both checks follow the same choice and a change applies from the next
  // pass.
  const bool notifications = sources.settings().notifications;
  check_pack(app, sources, *hub, notifications, seen);
  check_news(app, *hub, notifications, seen);
  return true;
}

void run_update_notifier(core::App& app, const NotifierSources& sources, common::Sleeper& sleeper,
                         std::stop_token stop) {
  sleeper.sleep_for(first_wait, stop);
  // A stop during the first wait leaves before the record is read or the hub is opened.
  if (stop.stop_requested()) return;
  Seen seen = load_seen();
  while (!stop.stop_requested()) {
    // A stop raised during a pass does not cut it short: its result is saved before the loop tests
    // the token again.
    if (notifier_pass(app, sources, seen)) save_seen(seen);
    sleeper.sleep_for(pass_interval, stop);
  }
}

}  // namespace orvane::desktop
