/*
 * Checks where the chat and optimization windows appear and which host calls that takes. The
 * placement function is tested as plain arithmetic; the other tests open windows on the fake
 * application and compare the host's recorded calls, in order, with the expected list. Saved
 * places are put in the window records before opening, because opening is when they are applied.
 * The last tests cover the end of a game, the next launch, the main window and the monitor list.
 */
#include "desktop/tool_windows.hpp"

#include <gtest/gtest.h>

#include <future>

#include "desktop/flyout_placement.hpp"
#include "shell_fixture.hpp"

namespace orvane::desktop {
namespace {

using Click = std::optional<std::pair<double, double>>;

// The expected corners fit a window of 380 by 620 with a margin of 12, each multiplied by the
// scale. A click at 1500 gives 1500 - 190 = 1310, and the bottom edge gives 1040 - 620 - 12 = 408.
// A click at 1880 would give 1690, so it is held at 1920 - 380 - 12 = 1528. At scale 1.5 the
// window is 570 by 930 with a margin of 18, hence 1920 - 570 - 18 = 1332 and 1032 - 930 - 18 = 84.
TEST(FlyoutPlacement, FollowsTheClickInsideTheWorkArea) {
  const core::Rect bottom_bar{0, 0, 1920, 1040};
  const core::Rect top_bar{0, 40, 1920, 1040};
  const struct {
    core::Rect work;
    double scale;
    Click click;
    std::pair<std::int32_t, std::int32_t> expected;
  } cases[] = {
      {bottom_bar, 1.0, std::pair{1880.0, 1060.0}, {1528, 408}},  // against the right edge
      {bottom_bar, 1.0, std::pair{1500.0, 1060.0}, {1310, 408}},  // centred on the click
      {top_bar, 1.0, std::pair{1500.0, 10.0}, {1310, 52}},        // hangs from a bar at the top
      {bottom_bar, 1.0, std::nullopt, {1528, 408}},               // no click: bottom right corner
      {core::Rect{0, 0, 1920, 1032}, 1.5, std::pair{1850.0, 1060.0}, {1332, 84}},
      {bottom_bar, 1.0, std::pair{10.0, 1060.0}, {12, 408}},  // the lowest left edge
      // Narrower or lower than the window with its margins: at the work area's left and top edges.
      {core::Rect{100, 200, 300, 500}, 1.0, std::pair{150.0, 650.0}, {100, 200}},
      // A second monitor left of the first one.
      {core::Rect{-1280, 0, 1280, 984}, 1.0, std::pair{-20.0, 1000.0}, {-392, 352}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flyout_position(c.work, c.scale, c.click), c.expected)
        << c.work.x << "," << c.work.y << " " << c.work.width << "x" << c.work.height;
  }
}

using ToolWindowsTest = ShellTest;

// The second call must find the window already there: one build, then a reveal for each call.
TEST_F(ToolWindowsTest, ChatOpenedTwiceIsOneWindowBroughtForward) {
  open_chat_window(fake.app, true);
  open_chat_window(fake.app, true);
  ASSERT_EQ(fake.host.built.size(), 1u);
  const auto& spec = fake.host.built.front();
  EXPECT_EQ(spec.url, "index.html?view=chat");
  EXPECT_EQ(spec.title, "Orvane Chat");
  EXPECT_EQ(std::tie(spec.width, spec.height, spec.min_width, spec.min_height), std::tuple(440, 640, 340, 420));
  EXPECT_TRUE(spec.centred);
  EXPECT_TRUE(spec.resizable);
  EXPECT_FALSE(spec.keep_above);
  // No saved place: the window stays where the host centred it.
  EXPECT_EQ(fake.host.window_calls(),
            (std::vector<std::string>{"build chat", "reveal chat focus", "reveal chat focus"}));
  EXPECT_TRUE(fake.app.shell.windows.find("chat").open);
}

TEST_F(ToolWindowsTest, ChatComesBackPinnedAtItsSavedPlace) {
  // The fields are x, y, width, height, open and pinned, in that order.
  fake.app.shell.windows.update("chat",
                                [](core::Place& place) { place = core::Place{300, 200, 500u, 700u, false, true}; });
  open_chat_window(fake.app, false);
  ASSERT_EQ(fake.host.built.size(), 1u);
  // The pin is part of the build request, so no separate "above" call appears in the list below.
  EXPECT_TRUE(fake.host.built.front().keep_above);
  EXPECT_FALSE(fake.host.built.front().focus);
  EXPECT_EQ(fake.host.window_calls(),
            (std::vector<std::string>{"build chat", "size chat 500 700", "move chat 300 200", "reveal chat nofocus"}));
}

TEST_F(ToolWindowsTest, OptimizationOpensBesideTheTrayClickWithoutASavedPlace) {
  // Stands in for a real click on the tray icon; the position is left where the opening code looks
  // for it.
  fake.app.shell.last_tray_click.exchange(std::pair{1500.0, 1060.0});
  open_optimization_window(fake.app, true);
  ASSERT_EQ(fake.host.built.size(), 1u);
  EXPECT_FALSE(fake.host.built.front().resizable);
  EXPECT_FALSE(fake.host.built.front().centred);
  EXPECT_EQ(fake.host.window_calls(), (std::vector<std::string>{"build optimization", "move optimization 1310 408",
                                                                "reveal optimization focus"}));
}

TEST_F(ToolWindowsTest, OptimizationRestoresItsPositionButNeverItsSize) {
  // The saved 900 by 900 must produce no "size" call, since this window is not resizable.
  fake.app.shell.windows.update("optimization", [](core::Place& place) { place = core::Place{40, 60, 900u, 900u}; });
  open_optimization_window(fake.app, false);
  EXPECT_EQ(fake.host.window_calls(),
            (std::vector<std::string>{"build optimization", "move optimization 40 60", "reveal optimization nofocus"}));
}

// The build is attempted and recorded by the host, but no reveal follows and the open flag stays
// false. A flag left true would make the next launch reopen a window that never existed.
TEST_F(ToolWindowsTest, AFailedBuildLeavesNoRecord) {
  fake.host.refuse_builds = true;
  open_chat_window(fake.app, true);
  EXPECT_EQ(fake.host.window_calls(), (std::vector<std::string>{"build chat"}));
  EXPECT_FALSE(fake.app.shell.windows.find("chat").open);
}

TEST_F(ToolWindowsTest, AGameEndClosesToolWindowsThatTheNextLaunchReopens) {
  std::promise<void> watched;
  begin_game_session_windows(fake.app, [&] { watched.set_value(); });
  // Blocks until the callback has run, so the windows below are opened with the start of the
  // session behind them. If the callback were never called, the test would hang here instead of
  // failing.
  watched.get_future().wait();
  open_chat_window(fake.app, true);
  open_optimization_window(fake.app, true);
  end_game_session_windows(fake.app);
  // These marks tell the later "destroyed" event that the game's end closed the window, so its
  // open flag is kept for the next launch.
  EXPECT_TRUE(fake.app.shell.closing_tool_windows.take("optimization"));
  EXPECT_TRUE(fake.app.shell.closing_tool_windows.take("chat"));
  const auto calls = fake.host.window_calls();
  EXPECT_EQ(calls.front(), "hide main");
  // Only the two ends of the list are compared; the builds and reveals in between are covered by
  // other tests.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"close optimization", "close chat"}));

  testing::FakeApp next;
  // A second application plays the next launch. It does not go through the fixture's SetUp, so it
  // needs its monitor given by hand.
  next.host.monitor_list = fake.host.monitor_list;
  next.app.shell.windows.update("chat", [](core::Place& place) { place.open = true; });
  next.app.shell.windows.update("optimization", [](core::Place& place) { place.open = true; });
  reopen_saved_windows(next.app);
  ASSERT_EQ(next.host.built.size(), 2u);
  EXPECT_EQ(next.host.built[0].label, "chat");
  EXPECT_EQ(next.host.built[1].label, "optimization");
  // Windows reopened at launch must not take the focus from what the user is doing.
  EXPECT_FALSE(next.host.built[0].focus);
  EXPECT_FALSE(next.host.built[1].focus);
}

TEST_F(ToolWindowsTest, ShowMainWindowOnlyWhenItExists) {
  show_main_window(fake.app);
  // With the main window gone, the direct call and the command both do nothing, and the command
  // still answers null. That leaves the single "show main" from the first call.
  fake.host.open_windows.clear();
  show_main_window(fake.app);
  auto answer = fake.call("open_main_window", "{}", "chat");
  EXPECT_EQ(answer->outcome.payload, "null");
  EXPECT_EQ(fake.host.window_calls(), (std::vector<std::string>{"show main"}));
}

TEST_F(ToolWindowsTest, MonitorsListMarksThePrimaryByPosition) {
  // The second monitor lies left of the origin; the one at (0, 0) stays primary and the list keeps
  // the host's order.
  fake.host.monitor_list.push_back(core::Monitor{"DP-2", {-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1024}, 1.0});
  auto answer = fake.call("monitors", "{}");
  EXPECT_EQ(answer->outcome.payload, R"([{"name":"","x":0,"y":0,"width":1920,"height":1080,"primary":true},)"
                                     R"({"name":"DP-2","x":-1280,"y":0,"width":1280,"height":1024,"primary":false}])");
}

}  // namespace
}  // namespace orvane::desktop
