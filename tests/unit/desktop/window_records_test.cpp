/*
 * Follows a window's place from the host's events into the records, out to windows.json and back
 * to the screen. Window events read the host's current state for a label and update the record in
 * memory; saving is a separate step, taken by a periodic loop or at exit. Restoring goes the other
 * way and asks the host to size and move a window, provided a monitor contains it. The tests write
 * or read the JSON file directly to check each half alone. The sleeper class lets the saver's
 * thread run in lockstep with the test.
 */
#include "core/window_records.hpp"

#include <gtest/gtest.h>

#include <condition_variable>

#include "desktop/window_events.hpp"
#include "desktop/window_geometry.hpp"
#include "shell_fixture.hpp"

namespace orvane::desktop {
namespace {

namespace fs = std::filesystem;
using core::WindowEvent;
using core::WindowEventKind;

// Builds the state of a window that is not minimized and is visible; tests then spoil one field at
// a time.
core::WindowState shown_at(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
  return core::WindowState{false, true, std::pair{x, y}, std::pair{w, h}};
}

class WindowRecordsTest : public ShellTest {
 protected:
  void write_file(const std::string& text) const { write_data_file("windows.json", text); }
  [[nodiscard]] std::string file_text() const { return data_file_text("windows.json"); }
  void event(std::string_view label, WindowEventKind kind) {
    (void)desktop::handle_window_event(fake.app, label, WindowEvent{kind});
  }

  // Initialised while the fixture is constructed, before SetUp. That works because the base class,
  // with its temporary folder, is already built and data_file only joins a path.
  std::filesystem::path file = data_file("windows.json");
};

TEST_F(WindowRecordsTest, MovesAndResizesAreRecordedUnlessMinimizedOrHidden) {
  fake.host.states["main"] = shown_at(100, 50, 1200, 720);
  fake.host.states["optimization"] = shown_at(1500, 400, 380, 620);
  event("main", WindowEventKind::moved);
  event("optimization", WindowEventKind::resized);
  EXPECT_EQ(fake.app.shell.windows.find("main"), (core::Place{100, 50, 1200u, 720u, false, false}));
  // The optimisation window's size is never recorded.
  EXPECT_EQ(fake.app.shell.windows.find("optimization"), (core::Place{1500, 400, {}, {}, false, false}));

  // Each of the three states below has one reason to be ignored: minimized, hidden, or without a
  // position. The record must still hold the first values after all of them.
  auto minimized = shown_at(-32000, -32000, 160, 28);
  minimized.minimized = true;
  fake.host.states["main"] = minimized;
  event("main", WindowEventKind::moved);
  fake.host.states["main"] = shown_at(7, 7, 7, 7);
  fake.host.states["main"].visible = false;
  event("main", WindowEventKind::resized);
  // The size is known here, but without a position nothing is recorded, not even the 1 by 1.
  fake.host.states["main"] = core::WindowState{false, true, std::nullopt, std::pair{1u, 1u}};
  event("main", WindowEventKind::moved);
  EXPECT_EQ(fake.app.shell.windows.find("main"), (core::Place{100, 50, 1200u, 720u, false, false}));
}

TEST_F(WindowRecordsTest, RestoresOnlyWhenAMonitorContainsThePoint) {
  // The probe point is 40 right of and 20 below the saved corner, so "main" is tested at (140,
  // 70). For "optimization", 2147483647 + 40 does not fit in 32 bits and would turn negative if it
  // were added carelessly.
  write_file(R"({"main":{"x":100,"y":50,"w":1000,"h":700},"chat":{"x":1900,"y":0,"w":null,"h":null},
    "optimization":{"x":2147483647,"y":2147483647,"w":4294967295,"h":0},
    "huge":{"x":100,"y":100,"w":4294967295,"h":0}})");
  EXPECT_TRUE(restore_window_geometry(fake.app, "main", true));
  // (1900 + 40, 20) lies right of the only monitor.
  EXPECT_FALSE(restore_window_geometry(fake.app, "chat", true));
  // The probe point of the largest coordinates does not wrap round onto the monitor.
  EXPECT_FALSE(restore_window_geometry(fake.app, "optimization", false));
  // Sizes are clamped to what the toolkit accepts.
  EXPECT_TRUE(restore_window_geometry(fake.app, "huge", true));
  // The two refused labels leave no call at all. For "huge", the width 4294967295 becomes 32767
  // and the height 0 becomes 1.
  EXPECT_EQ(fake.host.window_calls(), (std::vector<std::string>{"size main 1000 700", "move main 100 50",
                                                                "size huge 32767 1", "move huge 100 100"}));
}

TEST_F(WindowRecordsTest, PositionWithoutSizeRestoresThePositionOnly) {
  write_file(R"({"main":{"x":10,"y":20}})");
  // A position alone still counts as restored; the missing size just leaves out the "size" call.
  EXPECT_TRUE(restore_window_geometry(fake.app, "main", true));
  EXPECT_EQ(fake.host.window_calls(), (std::vector<std::string>{"move main 10 20"}));
}

TEST_F(WindowRecordsTest, ForeignLabelsAreKeptAndWrittenBackPretty) {
  // A label the launcher does not know survives a load and a save, but an unknown field such as
  // "extra" is dropped.
  write_file(R"({"other":{"x":-5,"y":6,"w":7,"h":8,"open":true,"pinned":true,"extra":[]}})");
  fake.app.shell.windows.update("chat", [](core::Place& place) { place.pinned = true; });
  fake.app.shell.windows.save(false);
  // The whole text is compared, so labels in alphabetical order, the field order, two-space
  // indentation and null for unset numbers are all part of the format.
  EXPECT_EQ(file_text(), R"({
  "chat": {
    "x": null,
    "y": null,
    "w": null,
    "h": null,
    "open": false,
    "pinned": true
  },
  "other": {
    "x": -5,
    "y": 6,
    "w": 7,
    "h": 8,
    "open": true,
    "pinned": true
  }
})");
}

TEST_F(WindowRecordsTest, AWronglyTypedRecordEmptiesTheStore) {
  // One bad field discards the whole file: in the first content the "chat" record is valid, yet it
  // must come back as a default place too. The others are an array at the top, a fraction, a
  // negative width and a null flag.
  for (const char* content : {R"({"main":{"x":1,"y":"2"},"chat":{"open":true}})", R"([{"x":1}])",
                              R"({"main":{"x":1.5}})", R"({"main":{"w":-1}})", R"({"main":{"open":null}})"}) {
    write_file(content);
    // A fresh store for each content, so nothing loaded from the previous one can answer.
    core::WindowRecords records{core::windows_json_path};
    EXPECT_EQ(records.find("main"), core::Place{}) << content;
    EXPECT_EQ(records.find("chat"), core::Place{}) << content;
  }
}

TEST_F(WindowRecordsTest, SavesOnlyAfterAChange) {
  fake.app.shell.windows.save(false);
  EXPECT_FALSE(fs::exists(file));
  fake.app.shell.windows.update("main", [](core::Place& place) { place.x = 1; });
  fake.app.shell.windows.save(false);
  ASSERT_TRUE(fs::exists(file));
  // Removing the file makes a needless write visible: it would reappear if the next save wrote
  // without a change.
  fs::remove(file);
  fake.app.shell.windows.save(false);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(WindowRecordsTest, TheExitSaveIsTheLastWrite) {
  fake.app.shell.windows.update("main", [](core::Place& place) { place.x = 1; });
  // Sets quitting as well as writing, which is what shuts out later periodic saves.
  save_window_records_for_exit(fake.app);
  EXPECT_TRUE(fake.app.quitting);
  EXPECT_NE(file_text().find("\"x\": 1,"), std::string::npos);
  // A periodic save after the exit began writes nothing; a second exit save still does.
  fake.app.shell.windows.update("main", [](core::Place& place) { place.x = 2; });
  fake.app.shell.windows.save(false);
  EXPECT_NE(file_text().find("\"x\": 1,"), std::string::npos);
  save_window_records_for_exit(fake.app);
  EXPECT_NE(file_text().find("\"x\": 2,"), std::string::npos);
}

// Lets the saver loop run one pass per `step`, without real waiting.
class SteppedSleeper final : public common::Sleeper {
 public:
  // Called on the saver's thread. It announces that it is asleep, then blocks until the test
  // grants a permit or a stop is requested, whatever the duration asked for.
  void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    waits_.push_back(duration);
    ++asleep_;
    changed_.notify_all();
    // The stop token lets the loop end while no permit is left; without it, stopping the saver
    // would wait for ever.
    changed_.wait(lock, stop, [&] { return permits_ > 0; });
    // A stop can end the wait with no permit granted, and the count must not go below zero.
    if (permits_ > 0) --permits_;
  }
  // Lets one wait end, then waits until the loop is asleep again.
  void step() {
    std::unique_lock lock(mutex_);
    // asleep_ counts sleeps begun and never goes down, so reaching the next number means the loop
    // finished a full pass. The loop must already be asleep when step is called, or its first
    // sleep would be taken for the end of a pass.
    const int target = asleep_ + 1;
    ++permits_;
    // The loop and the test wait on the same condition variable, hence notify_all.
    changed_.notify_all();
    changed_.wait(lock, [&] { return asleep_ >= target; });
  }
  // Call this once before the first step, to be sure the saver's thread has started.
  void wait_asleep() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return asleep_ > 0; });
  }
  // Returns a copy made under the lock, since the saver's thread may still be adding to the list.
  [[nodiscard]] std::vector<std::chrono::milliseconds> waits() {
    const std::lock_guard lock(mutex_);
    return waits_;
  }

 private:
  std::mutex mutex_;
  // The _any variant is the one whose wait accepts a stop token.
  std::condition_variable_any changed_;
  std::vector<std::chrono::milliseconds> waits_;
  int asleep_ = 0;
  int permits_ = 0;
};

TEST_F(WindowRecordsTest, TheSaverWritesWithinASecondOfAChange) {
  SteppedSleeper sleeper;
  start_window_state_saver(fake.app, sleeper);
  // From here the loop is held, so both updates fall before the same pass and the absence of the
  // file can be checked without a race.
  sleeper.wait_asleep();
  fake.app.shell.windows.update("main", [](core::Place& place) { place.x = 3; });
  fake.app.shell.windows.update("main", [](core::Place& place) { place.x = 4; });
  EXPECT_FALSE(fs::exists(file));
  sleeper.step();
  EXPECT_NE(file_text().find("\"x\": 4,"), std::string::npos);
  // Stops the saver before the local sleeper it uses is destroyed; the application belongs to the
  // fixture and outlives it.
  fake.app.window_state_saver = {};
  for (const auto wait : sleeper.waits()) EXPECT_EQ(wait, std::chrono::seconds(1));
}

TEST_F(WindowRecordsTest, PinningIsRecordedEvenWhenTheHostRefuses) {
  // The last argument is the label of the calling window, which is how the command knows whose pin
  // is meant.
  auto pinned = fake.call("window_pinned", "{}", "chat");
  EXPECT_EQ(pinned->outcome.payload, "false");
  auto set = fake.call("set_window_pinned", R"({"pinned":true})", "chat");
  EXPECT_EQ(set->outcome.payload, "null");
  pinned = fake.call("window_pinned", "{}", "chat");
  EXPECT_EQ(pinned->outcome.payload, "true");
  // No chat window was built, yet the request reaches the host once and the record keeps the pin.
  EXPECT_EQ(fake.host.window_calls(), (std::vector<std::string>{"above chat 1"}));
  fake.app.shell.windows.save(false);
  EXPECT_NE(file_text().find("\"pinned\": true"), std::string::npos);
}

TEST_F(WindowRecordsTest, TheOpenFlagFollowsHowAToolWindowWasClosed) {
  const auto opened = [&](const char* label) {
    fake.app.shell.windows.update(label, [](core::Place& place) { place.open = true; });
  };
  // Records each request to watch or stop watching a topic.
  std::vector<std::pair<std::string, bool>> watched;
  fake.app.set_topic_watched = [&](std::string_view topic, bool on) { watched.emplace_back(topic, on); };

  opened("chat");
  event("chat", WindowEventKind::destroyed);  // closed by the player
  EXPECT_FALSE(fake.app.shell.windows.find("chat").open);

  opened("chat");
  fake.app.shell.closing_tool_windows.add("chat");  // closed at the end of a game
  event("chat", WindowEventKind::destroyed);
  EXPECT_TRUE(fake.app.shell.windows.find("chat").open);

  opened("optimization");
  // During an exit no closing mark is needed: quitting alone keeps the flag.
  fake.app.quitting = true;
  event("optimization", WindowEventKind::destroyed);
  EXPECT_TRUE(fake.app.shell.windows.find("optimization").open);
  // The topic stops being watched in all three cases, even where the open flag is kept.
  EXPECT_EQ(watched,
            (std::vector<std::pair<std::string, bool>>{{"chat", false}, {"chat", false}, {"optimization", false}}));
}

}  // namespace
}  // namespace orvane::desktop
