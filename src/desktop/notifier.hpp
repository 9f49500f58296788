#pragma once
// The pack-update and news notifier: a background loop that tells the page the newest pack
// version ("pack-latest") and, when the player allows it, shows a desktop notification for
// a new pack version or a new news post. What it has seen is kept in "notified.json", so
// nothing is announced twice and the first sight of a value announces nothing.

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/json_read.hpp"
#include "common/sleeper.hpp"
#include "desktop/desktop_settings.hpp"
#include "core/app.hpp"

namespace orvane::desktop {

struct Seen {
  std::optional<std::string> pack;  // newest pack version seen in the versions list
  std::optional<std::string> news;  // url of the newest news post seen in the feed

  bool operator==(const Seen&) const = default;
};

// "notified.json": compact, both members always present. Reading never fails: an unreadable
// file or invalid content (a wrong type or a repeated member) is the empty record.
[[nodiscard]] Seen load_seen();
[[nodiscard]] std::string seen_text(const Seen& seen);
// Writes the file into an existing data folder (the folder is not created); failures ignored.
void save_seen(const Seen& seen);

// The hub as one pass reads it, through one HTTP client. Each read is none when it failed.
struct HubCheck {
  std::function<std::optional<std::string>()> latest_version;  // none too when the list is empty
  std::function<std::optional<common::Json>(std::string_view lang)> feed;
};

struct NotifierSources {
  // None when no HTTP client could be made: the pass is then skipped whole.
  std::function<std::optional<HubCheck>()> open_hub;
  // The installed pack version; none without a readable record holding one.
  std::function<std::optional<std::string>()> installed_version;
  std::function<DesktopSettings()> settings = load_desktop_settings;
};

// The sources of the running launcher: the hub's versions list, its launcher feed and the
// install record.
[[nodiscard]] NotifierSources hub_notifier_sources();

// One check: emits "pack-latest", shows what is new and advances `seen`. Answers whether
// the pass ran (and `seen` must be written).
[[nodiscard]] bool notifier_pass(core::App& app, const NotifierSources& sources, Seen& seen);

// Waits 60 s, reads "notified.json" once, then checks, writes it, and waits 600 s, until
// `stop` is requested.
void run_update_notifier(core::App& app, const NotifierSources& sources, common::Sleeper& sleeper, std::stop_token stop);

}  // namespace orvane::desktop
