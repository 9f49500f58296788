/*
 * Checks how the desktop settings are read from and written to desktop.json, directly and through
 * the two commands. Reading is all or nothing: a file with one invalid member counts as no file,
 * while missing members take their defaults. Writing gives compact JSON in a fixed order, which
 * lets the tests compare exact text. Saving with social off also clears the stored hub session,
 * but only once the file has been written.
 */
#include "desktop/desktop_settings.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "shell_fixture.hpp"

namespace orvane::desktop {
namespace {

// What a default-constructed DesktopSettings is written as; notifications is the one switch that
// starts on.
constexpr const char* defaults_text =
    R"({"close_to_tray":false,"notifications":true,"social":false,"monitor":null,"opening_simple":false})";

using DesktopSettingsFile = ShellTest;

TEST_F(DesktopSettingsFile, ReadsEachMemberWithItsDefaultOrAllDefaultsWhenInvalid) {
  DesktopSettings notifications_off;
  notifications_off.notifications = false;
  DesktopSettings left_monitor;
  left_monitor.monitor = std::array<std::int32_t, 2>{-1920, 0};
  left_monitor.close_to_tray = true;
  const struct {
    std::string content;
    DesktopSettings expected;
  } cases[] = {
      {"{}", {}},
      {R"({"notifications":false})", notifications_off},
      {R"( {"notifications":false,"theme":"dark"} )", notifications_off},
      {R"({"close_to_tray":true,"monitor":[-1920,0]})", left_monitor},
      // Invalid content: every member at its default, notifications on.
      {R"({"notifications":false,"social":null})", {}},
      {R"({"notifications":false,"close_to_tray":"yes"})", {}},
      {R"({"notifications":false,"monitor":[1,2,3]})", {}},
      {R"({"notifications":false,"monitor":[1]})", {}},
      {R"({"notifications":false,"monitor":[2147483648,0]})", {}},
      {R"({"notifications":false,"notifications":false})", {}},
      {R"({"notifications":false)", {}},
      {R"([{"notifications":false}])", {}},
  };
  for (const auto& c : cases) {
    write_data_file("desktop.json", c.content);
    EXPECT_EQ(load_desktop_settings(), c.expected) << c.content;
  }
}

TEST_F(DesktopSettingsFile, ReadingWithoutFileGivesDefaultsAndCreatesNothing) {
  EXPECT_EQ(load_desktop_settings(), DesktopSettings{});
  // Reading must leave the disk alone; the data folder appears with the first save.
  EXPECT_FALSE(std::filesystem::exists(dirs / "VozudaDezuzud"));
}

TEST_F(DesktopSettingsFile, SavesCompactBytesInDeclarationOrder) {
  ASSERT_TRUE(save_desktop_settings(DesktopSettings{}));
  EXPECT_EQ(data_file_text("desktop.json"), defaults_text);
  // Positional values in declaration order: close_to_tray, notifications, social, monitor,
  // opening_simple. Apart from monitor they differ from the defaults, so a member lost on the way
  // would show.
  DesktopSettings chosen{true, false, true, std::array<std::int32_t, 2>{-1920, 0}, true};
  ASSERT_TRUE(save_desktop_settings(chosen));
  EXPECT_EQ(data_file_text("desktop.json"),
            R"({"close_to_tray":true,"notifications":false,"social":true,"monitor":[-1920,0],"opening_simple":true})");
  EXPECT_EQ(load_desktop_settings(), chosen);
}

TEST_F(DesktopSettingsFile, CommandsReadAndWriteTheFile) {
  // Answers without run_all, as reading the settings is not queued; the write below is, and needs
  // it.
  auto answer = fake.call("desktop_settings", "{}");
  ASSERT_TRUE(answer->answered);
  EXPECT_EQ(answer->outcome.payload, defaults_text);

  // Absent members take their defaults; social off forgets the hub session.
  fake.app.social.store(core::HubSession{"jeton", 99});
  answer = fake.call("set_desktop_settings", R"({"settings":{"close_to_tray":true,"extra":1}})");
  fake.tasks.run_all();
  ASSERT_TRUE(answer->answered);
  EXPECT_TRUE(answer->outcome.ok);
  const std::string written =
      R"({"close_to_tray":true,"notifications":true,"social":false,"monitor":null,"opening_simple":false})";
  // The answer is the settings as saved, defaults filled in and the unknown key dropped, so it
  // equals the file's text.
  EXPECT_EQ(answer->outcome.payload, written);
  EXPECT_EQ(data_file_text("desktop.json"), written);
  // The request left social out, and its default of false is enough to drop the session stored
  // above.
  EXPECT_FALSE(fake.app.social.get());

  // A wrong type fails the argument; nothing is written.
  answer = fake.call("set_desktop_settings", R"({"settings":{"social":"on"}})");
  fake.tasks.run_all();
  EXPECT_FALSE(answer->outcome.ok);
  EXPECT_TRUE(answer->outcome.payload.starts_with("invalid args `settings` for command `set_desktop_settings`: "))
      << answer->outcome.payload;
  // The file still holds the earlier save, which shows that decoding failed before anything was
  // written.
  EXPECT_EQ(data_file_text("desktop.json"), written);
}

TEST_F(DesktopSettingsFile, AFailedWriteKeepsTheHubSession) {
  // The data folder's place is taken by a file: it cannot be created.
  std::ofstream(dirs / "VozudaDezuzud") << "x";
  // The session must exist before the call, or its survival below would prove nothing.
  fake.app.social.store(core::HubSession{"jeton", 99});
  auto answer = fake.call("set_desktop_settings", R"({"settings":{"social":false}})");
  fake.tasks.run_all();
  ASSERT_TRUE(answer->answered);
  EXPECT_FALSE(answer->outcome.ok);
  EXPECT_TRUE(answer->outcome.payload.starts_with("io: ")) << answer->outcome.payload;
  // The save comes before the session is cleared, so a failed save leaves both as they were.
  EXPECT_TRUE(fake.app.social.get());
}

}  // namespace
}  // namespace orvane::desktop
