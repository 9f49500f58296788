/*
 * Checks which host commands a window may call, given its label and the command key. A
 * parameterised table covers both tool windows, the main window and unknown labels; separate tests
 * pin the size of the grant list and the prefix that marks a host command.
 */
#include "config/window_grants.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::config {
namespace {

// One decision: the window's label, the command key it asks for and whether the call must be
// allowed.
struct GrantCase {
  const char* label;
  const char* key;
  bool allowed;
};

class HostGrants : public ::testing::TestWithParam<GrantCase> {};

// Runs once per row of the table below, so a wrong decision fails under its own test and the
// message names the label and key.
TEST_P(HostGrants, DecidesByLabelAndKey) {
  const auto& c = GetParam();
  EXPECT_EQ(host_command_allowed(c.key, c.label), c.allowed) << c.label << " " << c.key;
}

// Both label and key are compared as they stand: Main is not main, and close with a capital or a
// trailing space is refused even though main may close its window.
INSTANTIATE_TEST_SUITE_P(
    Table, HostGrants,
    ::testing::Values(
        // The tool windows: events and the three window actions only.
        GrantCase{"chat", "plugin:event|listen", true}, GrantCase{"optimization", "plugin:event|unlisten", true},
        GrantCase{"chat", "plugin:window|start_dragging", true}, GrantCase{"optimization", "plugin:window|close", true},
        GrantCase{"chat", "plugin:window|minimize", true}, GrantCase{"chat", "plugin:dialog|open", false},
        GrantCase{"chat", "plugin:opener|open_url", false}, GrantCase{"optimization", "plugin:process|exit", false},
        GrantCase{"chat", "plugin:updater|check", false}, GrantCase{"chat", "plugin:window|is_visible", false},
        // `main`: the granted sets, nothing beyond them.
        GrantCase{"main", "plugin:window|is_maximized", true}, GrantCase{"main", "plugin:dialog|open", true},
        GrantCase{"main", "plugin:process|restart", true}, GrantCase{"main", "plugin:updater|download_and_install", true},
        GrantCase{"main", "plugin:window|set_always_on_top", false}, GrantCase{"main", "plugin:window|hide", false},
        GrantCase{"main", "plugin:window|set_size", false}, GrantCase{"main", "plugin:dialog|message", false},
        GrantCase{"main", "plugin:notification|notify", false},
        // Exact keys only.
        GrantCase{"main", "plugin:window|Close", false}, GrantCase{"main", "plugin:window|close ", false},
        GrantCase{"main", "window|close", false},
        // Any other label gets nothing, not even what every known window has.
        GrantCase{"settings", "plugin:event|listen", false}, GrantCase{"", "plugin:window|close", false},
        GrantCase{"Main", "plugin:window|close", false}));

TEST(HostGrantTable, HoldsTheComposedSets) {
  int tool_windows = 0;
  for (const auto& grant : host_grants()) {
    if (grant.tool_windows) ++tool_windows;
  }
  // Changing the grant list means changing these counts as well, so an added or lost entry does
  // not pass unnoticed. The seven entries for tool windows are part of the 104.
  EXPECT_EQ(host_grants().size(), 104u);
  EXPECT_EQ(tool_windows, 7);
}

TEST(HostCommandName, IsRecognisedByItsPrefix) {
  EXPECT_TRUE(is_host_command("plugin:window|close"));
  EXPECT_FALSE(is_host_command("launch_game"));
  EXPECT_FALSE(is_host_command("plugin"));
}

}  // namespace
}  // namespace orvane::config
