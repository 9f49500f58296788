/*
 * Checks the background pass that asks the hub for the latest pack and news, compares them with
 * what was seen before, and notifies the user. World plays the hub, the installation and the
 * settings through callbacks, and FakeApp records the events and notifications. Seen carries the
 * state from one pass to the next: it advances even when nothing is shown, so a skipped item does
 * not come up later. The last tests cover the file that keeps Seen and the loop that spaces the
 * passes.
 */
#include "desktop/notifier.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/fake_sleeper.hpp"
#include "shell_fixture.hpp"

namespace orvane::desktop {
namespace {

namespace fs = std::filesystem;
using Notes = std::vector<std::pair<std::string, std::string>>;

// A hub and an installation the test sets up; records the feed languages asked.
struct World {
  bool reachable = true;
  std::optional<std::string> latest;
  std::optional<common::Json> feed;
  std::optional<std::string> installed;
  DesktopSettings settings;
  std::vector<std::string> feed_languages;

  // The callbacks hold a pointer to this World and read its members at call time, so a test can
  // change them between passes. The World has to stay in place for as long as the sources are
  // used.
  NotifierSources sources() {
    NotifierSources s;
    s.open_hub = [this]() -> std::optional<HubCheck> {
      // An empty result means the hub cannot be reached at all, as opposed to a hub whose requests
      // come back empty.
      if (!reachable) return std::nullopt;
      return HubCheck{[this] { return latest; },
                      [this](std::string_view lang) {
                        feed_languages.emplace_back(lang);
                        return feed;
                      }};
    };
    s.installed_version = [this] { return installed; };
    s.settings = [this] { return settings; };
    return s;
  }
};

// Builds a feed with a single post; without a title the key is left out rather than set to null.
common::Json news(const std::string& url, std::optional<std::string> title = std::nullopt) {
  common::Json post = {{"url", url}, {"cover", "c.png"}};
  if (title) post["title"] = *title;
  return common::Json{{"news", common::Json::array({post})}};
}

class NotifierTest : public ShellTest {
 protected:
  bool pass() { return notifier_pass(fake.app, world.sources(), seen); }

  World world;
  Seen seen;
};

TEST_F(NotifierTest, FirstSightAnnouncesNothing) {
  world.latest = "1.4.0";
  world.installed = "1.3.0";
  world.feed = news("https://o/p/1", "Titre");
  ASSERT_TRUE(pass());
  // The event carries the version as JSON text, hence the inner quotes. It is sent on first sight
  // although no notification is.
  EXPECT_EQ(fake.host.events(), (Notes{{"pack-latest", "\"1.4.0\""}}));
  EXPECT_TRUE(fake.host.notifications.empty());
  EXPECT_EQ(seen, (Seen{"1.4.0", "https://o/p/1"}));
}

// A notice needs three things: an installed pack, a version other than that one, and notifications
// switched on. The cases take away one at a time.
TEST_F(NotifierTest, ANewVersionOtherThanTheInstalledOneIsAnnouncedOnce) {
  const struct {
    std::string lang;
    std::optional<std::string> installed;
    bool notifications;
    Notes expected;
  } cases[] = {
      {"en", "1.4.0", true, {{"Update available", "Pack 1.5.0 is ready to install."}}},
      {"fr", "1.4.0", true, {{"Mise à jour disponible", "Le pack 1.5.0 est prêt à être installé."}}},
      {"en", "1.5.0", true, {}},
      {"en", std::nullopt, true, {}},
      {"en", "1.4.0", false, {}},
  };
  for (const auto& c : cases) {
    // A fresh application for each case, so notifications from one do not count in the next.
    testing::FakeApp app;
    app.app.shell.ui_lang.exchange(c.lang);
    World hub;
    hub.latest = "1.5.0";
    hub.installed = c.installed;
    hub.settings.notifications = c.notifications;
    Seen known{"1.4.0", std::nullopt};
    ASSERT_TRUE(notifier_pass(app.app, hub.sources(), known));
    // The second pass finds 1.5.0 already in known and adds nothing, so the expected list holds
    // one notice at most.
    ASSERT_TRUE(notifier_pass(app.app, hub.sources(), known));
    EXPECT_EQ(app.host.notifications, c.expected) << c.lang << " " << c.installed.value_or("-");
    // Seen advances either way, so nothing passed over is announced later.
    EXPECT_EQ(known.pack, "1.5.0");
  }
}

TEST_F(NotifierTest, ANewPostIsAnnouncedInTheFeedsLanguage) {
  seen = Seen{"1.0.0", "https://o/p/1"};
  world.latest = "1.0.0";
  world.feed = news("https://o/p/2", "<a href=\"x\">Patch</a>");
  fake.app.shell.ui_lang.exchange("fr");
  ASSERT_TRUE(pass());
  world.feed = news("https://o/p/3");
  // German has no texts of its own here: the feed is asked for in English and the title is English
  // too. The post has no title, so the body is empty.
  fake.app.shell.ui_lang.exchange("de");
  ASSERT_TRUE(pass());
  // The body is handed over as plain text; the host escapes it for the notification server.
  EXPECT_EQ(fake.host.notifications, (Notes{{"Nouvelle actu", "<a href=\"x\">Patch</a>"}, {"New post", ""}}));
  EXPECT_EQ(world.feed_languages, (std::vector<std::string>{"fr", "en"}));
  EXPECT_EQ(seen.news, "https://o/p/3");
}

TEST_F(NotifierTest, FeedsWithoutAUsablePostLeaveTheNewsAsTheyWere) {
  seen = Seen{std::nullopt, "https://o/p/1"};
  for (const common::Json& feed :
       {common::Json{{"news", common::Json::array()}}, common::Json{{"news", {{{"title", "x"}}}}},
        common::Json{{"news", {{{"url", 5}}}}}, common::Json{{"news", "x"}}, common::Json::array()}) {
    world.feed = feed;
    // None of these feeds has a post with a text url. The pass still succeeds, and the known post
    // stays as it was.
    ASSERT_TRUE(pass());
  }
  // With notifications off the new post is not shown, yet it replaces the known one.
  world.settings.notifications = false;
  world.feed = news("https://o/p/9", "x");
  ASSERT_TRUE(pass());
  EXPECT_TRUE(fake.host.notifications.empty());
  EXPECT_EQ(seen, (Seen{std::nullopt, "https://o/p/9"}));
}

TEST_F(NotifierTest, UnreachableHubSkipsThePass) {
  world.reachable = false;
  // False is kept for an unreachable hub; a pass whose requests both come back empty returns true
  // and changes nothing.
  EXPECT_FALSE(pass());
  world.reachable = true;  // the hub answers, but neither request succeeds
  EXPECT_TRUE(pass());
  EXPECT_TRUE(fake.host.events().empty());
  EXPECT_EQ(seen, Seen{});
}

TEST_F(NotifierTest, SeenFileIsCompactAndReadLeniently) {
  const fs::path file = data_file("notified.json");
  save_seen(Seen{"1.5.0", std::nullopt});
  EXPECT_FALSE(fs::exists(file));  // the folder is not created here
  fs::create_directories(file.parent_path());
  // The same call writes once the folder exists, so the missing file above was due to the folder
  // alone.
  save_seen(Seen{"1.5.0", std::nullopt});
  EXPECT_EQ(*common::read_file(file), R"({"pack":"1.5.0","news":null})");
  const struct {
    std::string content;
    Seen expected;
  } cases[] = {
      {R"({"news":"u","x":1})", {std::nullopt, "u"}},
      {R"({"pack":"a","pack":"b"})", {}},
      {R"({"pack":1})", {}},
      {"[]", {}},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary) << c.content;
    EXPECT_EQ(load_seen(), c.expected) << c.content;
  }
}

TEST_F(NotifierTest, WaitsAMinuteThenTenBetweenPassesAndWritesEachPass) {
  world.latest = "2.0.0";
  write_data_file("notified.json", R"({"pack":"1.0.0","news":null})");
  world.installed = "1.0.0";
  testing::RecordingSleeper sleeper;
  std::stop_source stop;
  int passes = 0;
  auto sources = world.sources();
  // Copied before the member is replaced, because the replacement calls it; going through sources
  // would make it call itself.
  auto open_hub = sources.open_hub;
  sources.open_hub = [&]() -> std::optional<HubCheck> {
    // Stops in the middle of the third pass, which still runs to its end.
    if (++passes == 3) stop.request_stop();
    return open_hub();
  };
  run_update_notifier(fake.app, sources, sleeper, stop.get_token());
  using std::chrono::seconds;
  // One minute before the first pass, then ten after each of the three. The last wait is still
  // asked for although the stop came during the pass before it; the loop ends there without a
  // fourth pass.
  EXPECT_EQ(sleeper.waits(),
            (std::vector<std::chrono::milliseconds>{seconds(60), seconds(600), seconds(600), seconds(600)}));
  // The first pass announces 2.0.0 over the known 1.0.0; the next two find it in Seen and stay
  // silent.
  EXPECT_EQ(fake.host.notifications.size(), 1u);
  EXPECT_EQ(data_file_text("notified.json"), R"({"pack":"2.0.0","news":null})");
}

}  // namespace
}  // namespace orvane::desktop
