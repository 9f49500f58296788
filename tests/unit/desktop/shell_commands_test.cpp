/*
 * Checks the folder and domain answers the launcher gives, by changing the process environment or
 * the settings and then asking. Path functions in core are called directly, while the shell
 * commands are registered on a fake application and called by name with JSON text. A successful
 * answer's payload is itself JSON, so a string comes back in quotes; a failed one carries the bare
 * message.
 */
#include "desktop/shell_commands.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/settings.hpp"
#include "core/data_folder.hpp"
#include "fakes/fake_app.hpp"

namespace orvane::desktop {
namespace {

// Each test runs in a process of its own (CTest), so the environment may be changed here.
class FoldersFromEnvironment : public ::testing::Test {
 protected:
  // Clears both XDG variables so that the fallback under HOME decides, whatever the environment of
  // the person running the tests.
  void SetUp() override {
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/joueur", 1);
  }
};

TEST_F(FoldersFromEnvironment, DataFolderAndInstallFolder) {
  EXPECT_EQ(core::app_data_dir()->string(), "/home/joueur/.config/VozudaDezuzud");
  ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(core::install_json_path()->string(), "/x/config/VozudaDezuzud/install.json");
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // relative values are ignored
  EXPECT_EQ(core::legal_json_path()->string(), "/home/joueur/.config/VozudaDezuzud/legal.json");

  testing::FakeApp fake;
  register_shell_commands(fake.app.commands);
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  // The variable was set after registration, so this passes only if the command reads the
  // environment when it is called.
  auto answer = fake.call("default_install_dir", "{}");
  EXPECT_EQ(answer->outcome.payload, R"("/x/data/Orvane Valtrek")");
  ::setenv("XDG_DATA_HOME", "/x/d\xff", 1);
  answer = fake.call("default_install_dir", "{}");
  // The byte FF is not valid UTF-8 and cannot stand in JSON text; it comes back as U+FFFD, the
  // bytes EF BF BD.
  EXPECT_EQ(answer->outcome.payload, "\"/x/d\xEF\xBF\xBD/Orvane Valtrek\"");
}

TEST_F(FoldersFromEnvironment, WithoutHomeNothingCanBeFound) {
  ::unsetenv("HOME");
  EXPECT_EQ(core::app_data_dir().error().display(), "dossier de données introuvable");
  EXPECT_EQ(core::legal_history_path().error().display(), "dossier de données introuvable");

  testing::FakeApp fake;
  register_shell_commands(fake.app.commands);
  auto answer = fake.call("default_install_dir", "{}");
  EXPECT_FALSE(answer->outcome.ok);
  EXPECT_EQ(answer->outcome.payload, "dossier local introuvable");
}

TEST(OperatorDomain, AnswersTheSettingInForce) {
  auto settings = common::built_in_settings();
  settings.operator_domain = "exemple.test";
  common::set_settings_for_testing(settings);
  testing::FakeApp fake;
  register_shell_commands(fake.app.commands);
  auto answer = fake.call("operator_domain", "{}");
  ASSERT_TRUE(answer->outcome.ok);
  EXPECT_EQ(answer->outcome.payload, R"("exemple.test")");
}

}  // namespace
}  // namespace orvane::desktop
