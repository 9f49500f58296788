/*
 * Checks how library rules decide whether a library is used on Windows and on Linux, how
 * architecture names are compared, and which fixed values each platform carries. Rules are written
 * as JSON and go through read_version_json before rules_allow sees them, so the decision table
 * covers reader and evaluator together.
 */
#include "minecraft/rules.hpp"

#include <gtest/gtest.h>

#include "minecraft/metadata.hpp"

namespace orvane::minecraft {
namespace {

using platform::linux_platform;
using platform::windows_platform;

// The rules member of a library written as JSON ("null" for none).
std::optional<std::vector<Rule>> rules_of(const std::string& rules_json) {
  // The members around the rules are there only to make the file read, since read_version_json
  // refuses a file without them.
  const std::string version = R"({"id":"v","assetIndex":{"id":"i","sha1":"s","url":"u"},)"
                              R"("downloads":{"client":{"sha1":"s","url":"u"}},"javaVersion":{"component":"c"},)"
                              R"("libraries":[{"rules":)" +
                              rules_json + "}]}";
  auto read = read_version_json(version);
  // The gtest ASSERT macros need a void function, so a failed read is thrown instead, and gtest
  // reports the exception as a failure of the running test.
  if (!read) throw std::runtime_error(read.error());
  return read->libraries.at(0).rules;
}

TEST(LibraryRules, DecideByTheLastApplyingRuleOnEachPlatform) {
  struct Case {
    const char* rules;
    bool on_windows;
    bool on_linux;
  };
  // The last rule that applies wins, and a list in which none applies refuses. With allow followed
  // by disallow on windows, both rules apply on Windows and the second refuses, while on Linux
  // only the first applies and allows. An os with both name and arch needs both to match, and an
  // empty os matches everywhere. Names and actions are case-sensitive.
  const Case cases[] = {
      {"null", true, true},
      {"[]", false, false},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", true, true},
      {R"([{"action":"allow","os":{"name":"windows"}}])", true, false},
      {R"([{"action":"allow","os":{"name":"Windows"}}])", false, false},
      {R"([{"action":"allow","os":{"name":"linux"}}])", false, true},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"windows"}}])", false, true},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"linux"}}])", true, false},
      {R"([{"action":"allow","os":{"arch":"amd64"}}])", true, true},
      {R"([{"action":"allow","os":{"arch":"x86_64"}}])", true, true},
      {R"([{"action":"allow","os":{"arch":"x86"}}])", false, false},
      {R"([{"action":"allow","os":{"arch":"arm64"}}])", false, false},
      {R"([{"action":"allow","os":{"name":"linux","arch":"arm64"}}])", false, false},
      {R"([{"action":"allow","os":{}}])", true, true},
      {R"([{"action":"allow","os":{"name":"osx"}}])", false, false},
      {R"([{"action":"Allow"}])", false, false},
      {R"([{"action":"disallow"},{"action":"allow","os":{"name":"windows","arch":"amd64"}}])", true, false},
  };
  for (const auto& c : cases) {
    const auto rules = rules_of(c.rules);
    EXPECT_EQ(rules_allow(rules, windows_platform()), c.on_windows) << c.rules;
    EXPECT_EQ(rules_allow(rules, linux_platform()), c.on_linux) << c.rules;
  }
}

TEST(LibraryRules, ArchitectureAliasesMapOnlyTheRuleName) {
  struct Case {
    const char* current;
    const char* rule;
    bool matches;
  };
  // The alias works in one direction: a current x86_64 matches the rule name amd64, but a current
  // amd64 does not match even the same word, because the rule name is translated before comparing.
  const Case cases[] = {
      {"x86_64", "amd64", true},    {"x86_64", "x86_64", true}, {"amd64", "amd64", false}, {"aarch64", "arm64", true},
      {"aarch64", "aarch64", true}, {"x86", "x86", true},       {"x86_64", "x86", false},  {"x86_64", "AMD64", false},
      {"x86_64", "", false},        {"x86_64", "x64", false},
  };
  for (const auto& c : cases) EXPECT_EQ(arch_matches(c.current, c.rule), c.matches) << c.current << " " << c.rule;
}

TEST(PlatformValues, DifferOnlyWhereTheSystemsDo) {
  const auto& windows = windows_platform();
  EXPECT_EQ(windows.os_name, "windows");
  EXPECT_EQ(windows.runtime_key, "windows-x64");
  EXPECT_EQ(windows.java_windowed, "javaw.exe");
  EXPECT_EQ(windows.java_console, "java.exe");
  EXPECT_EQ(windows.classpath_separator, ';');
  EXPECT_FALSE(windows.sets_exec_bit);

  const auto& linux_values = linux_platform();
  EXPECT_EQ(linux_values.os_name, "linux");
  EXPECT_EQ(linux_values.runtime_key, "linux");
  EXPECT_EQ(linux_values.java_windowed, "java");
  EXPECT_EQ(linux_values.java_console, "java");
  EXPECT_EQ(linux_values.classpath_separator, ':');
  EXPECT_TRUE(linux_values.sets_exec_bit);
  // This compares addresses, not values: current_platform must return the very object
  // linux_platform returns, so the line holds only where Linux is the current platform.
  EXPECT_EQ(&platform::current_platform(), &linux_values);
}

}  // namespace
}  // namespace orvane::minecraft
