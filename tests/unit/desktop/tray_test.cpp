/*
 * Drives the tray icon from both sides: the language and setup calls that the launcher makes, and
 * the callbacks that a real tray would fire. The fake host keeps each menu and set of dialog texts
 * it is given, so the tests can count rebuilds as well as read labels. Callbacks exist only once
 * create_tray or setup_app has run, so each tray test starts with one of them. Clicks, menu
 * choices and the icon being held or dropped then change the application's state or reach the host
 * as window calls.
 */
#include "desktop/tray.hpp"

#include <gtest/gtest.h>

#include "assembly/startup.hpp"
#include "desktop/window_events.hpp"
#include "shell_fixture.hpp"

namespace orvane::desktop {
namespace {

// Flattens a menu to "id=label" texts for comparison; an entry with neither id nor label becomes
// "=".
std::vector<std::string> labels(const std::vector<core::TrayMenuEntry>& menu) {
  std::vector<std::string> texts;
  for (const auto& entry : menu) texts.push_back(entry.id + "=" + entry.label);
  return texts;
}

using TrayTest = ShellTest;

TEST(TrayLanguage, KeepsAtMostEightLowercaseLetters) {
  EXPECT_EQ(normalise_language("fr-FR"), "fr");
  EXPECT_EQ(normalise_language("EN"), "");
  // Unwanted characters are dropped wherever they stand, and reading goes on after them: the
  // letters behind "é-" still count.
  EXPECT_EQ(normalise_language("é-fr1"), "fr");
  EXPECT_EQ(normalise_language("abcdefghij"), "abcdefgh");
}

TEST_F(TrayTest, MenuFollowsThePageLanguageAndIsRebuiltOnlyOnAChange) {
  ASSERT_TRUE(create_tray(fake.app));
  EXPECT_TRUE(fake.app.tray_created);
  const std::vector<std::string> english{"optimization=Orvane Optimization", "chat=Orvane Chat",
                                         "open=Open the launcher", "=", "quit=Quit"};
  const std::vector<std::string> french{"optimization=Orvane Optimization", "chat=Orvane Chat",
                                        "open=Ouvrir le launcher", "=", "quit=Quitter"};
  ASSERT_EQ(fake.host.tray_menus.size(), 1u);
  EXPECT_EQ(labels(fake.host.tray_menus.back()), english);

  // Six calls make four changes, because the normalised values are fr, fr, fr, empty, en and de.
  // With the menu from create_tray that makes five menus.
  for (const char* lang : {"fr", "fr", "fr-FR", "FR", "en", "de"}) {
    auto answer = fake.call("set_ui_lang", std::string(R"({"lang":")") + lang + "\"}");
    EXPECT_EQ(answer->outcome.payload, "null");
  }
  // fr (rebuilt), fr and fr-FR (same), FR (empty: rebuilt), en (rebuilt), de (rebuilt).
  ASSERT_EQ(fake.host.tray_menus.size(), 5u);
  EXPECT_EQ(labels(fake.host.tray_menus[1]), french);
  // An empty language gives the English menu, as does "de" at the end.
  EXPECT_EQ(labels(fake.host.tray_menus[2]), english);
  EXPECT_FALSE(ui_is_french(fake.app));
  // The file chooser the host draws follows along, at each change only.
  const core::DialogTexts french_dialog{"Choisir un dossier", "Choisir un fichier", "Choisir", "Annuler"};
  // Four entries against five menus: creating the tray sends no dialog texts. The three empty ones
  // follow the changes to empty, en and de.
  EXPECT_EQ(fake.host.dialog_texts,
            (std::vector<core::DialogTexts>{french_dialog, {}, {}, {}}));
}

TEST_F(TrayTest, TheIconCountsOnlyWhileATrayHoldsItAndCloseToTrayFollows) {
  // Must be set before setup_app, which tries to create the tray and reports the failure on
  // stderr.
  fake.host.tray_available = false;
  ::testing::internal::CaptureStderr();
  assembly::setup_app(fake.app);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("icône de notification indisponible : "), std::string::npos);
  // Drops any saver that setup_app left running, so no background thread works beside the rest of
  // the test.
  fake.app.window_state_saver = {};
  // With the preference fixed at true, whether a close is prevented depends on the icon alone.
  fake.app.close_to_tray = [] { return true; };
  const auto close_hides = [&] {
    return desktop::handle_window_event(fake.app, "main", core::WindowEvent{core::WindowEventKind::close_requested})
        .prevent_close;
  };
  EXPECT_FALSE(fake.app.tray_created);
  EXPECT_FALSE(close_hides());
  // The language is kept for the notifications, and the waiting icon's menu speaks it.
  auto answer = fake.call("set_ui_lang", R"({"lang":"fr"})");
  EXPECT_EQ(answer->outcome.payload, "null");
  EXPECT_TRUE(ui_is_french(fake.app));
  // Index 2 is the "open" entry. The host receives the new menu although no tray holds the icon
  // yet.
  EXPECT_EQ(fake.host.tray_menus.back()[2].label, "Ouvrir le launcher");

  // A tray started after the launcher takes the icon; the panel restarting drops it, then
  // takes it again.
  for (const bool held : {true, false, true}) {
    // Closing the main window must follow at once: hiding it with no icon held would leave the
    // user no way to bring it back.
    fake.host.tray_callbacks.on_held(held);
    EXPECT_EQ(fake.app.tray_created, held);
    EXPECT_EQ(close_hides(), held);
  }
}

TEST_F(TrayTest, LeftClickShowsTheLauncherOrTheOptimizationWindowDuringAGame) {
  ASSERT_TRUE(create_tray(fake.app));
  fake.host.tray_callbacks.on_click(core::TrayClick{core::TrayButton::left, 1880, 1060});
  // The same left click now opens the optimization window, placed by its own position: 1500 - 190
  // = 1310.
  fake.game.running = true;
  fake.host.tray_callbacks.on_click(core::TrayClick{core::TrayButton::left, 1500, 1060});
  EXPECT_EQ(fake.host.window_calls(),
            (std::vector<std::string>{"show main", "build optimization", "move optimization 1310 408",
                                      "reveal optimization focus"}));
}

TEST_F(TrayTest, ARightClickPlacesTheOptimizationWindowOpenedFromTheMenu) {
  ASSERT_TRUE(create_tray(fake.app));
  // A right click opens nothing itself, but its position is kept for the menu choice that follows.
  // Centring on 1880 would pass the right edge, so x is held at 1528.
  fake.host.tray_callbacks.on_click(core::TrayClick{core::TrayButton::right, 1880, 1060});
  fake.host.tray_callbacks.on_menu("optimization");
  fake.host.tray_callbacks.on_menu("chat");
  fake.host.tray_callbacks.on_menu("open");
  // An unknown id adds no call to the list.
  fake.host.tray_callbacks.on_menu("nothing");
  EXPECT_EQ(fake.host.window_calls(),
            (std::vector<std::string>{"build optimization", "move optimization 1528 408", "reveal optimization focus",
                                      "build chat", "reveal chat focus", "show main"}));
}

TEST_F(TrayTest, QuitSavesTheWindowsWithToolWindowsStillOpenAndExitsZero) {
  ASSERT_TRUE(create_tray(fake.app));
  fake.host.tray_callbacks.on_menu("chat");
  // The records have to be saved while the chat window still counts as open, before the host tears
  // the windows down.
  fake.host.tray_callbacks.on_menu("quit");
  EXPECT_EQ(fake.host.exit_codes, std::vector<int>{0});
  EXPECT_TRUE(fake.app.quitting);
  // The host destroys the windows as the loop ends: the chat window stays recorded open.
  (void)desktop::handle_window_event(fake.app, "chat", core::WindowEvent{core::WindowEventKind::destroyed});
  const auto text = data_file_text("windows.json");
  EXPECT_NE(text.find("\"open\": true"), std::string::npos) << text;
}

}  // namespace
}  // namespace orvane::desktop
