/*
 * Checks the three steps that turn profile entries into arguments: rules decide whether an entry
 * applies, the texts of allowed entries are collected in order, and placeholders are replaced.
 * Rules and entries are written as JSON text and parsed by list(), and the platform is passed in,
 * so results do not depend on the host.
 */
#include "launch/launch_arguments.hpp"

#include <gtest/gtest.h>

namespace orvane::launch {
namespace {

using common::Json;

const platform::Platform& windows = platform::windows_platform();

std::vector<Json> list(const char* json) { return Json::parse(json).get<std::vector<Json>>(); }

TEST(LaunchRules, TheLastApplyingRuleDecides) {
  struct Case {
    const char* rules;
    bool allowed;
  };
  // With no applying rule the answer is no. A rule with features, even an empty object, does not
  // apply; an os entry of the wrong type is ignored, so its rule does apply. An element without
  // the exact allow action counts as a denial, so a trailing 5 or {} undoes an earlier allow.
  const Case cases[] = {
      {R"([])", false},
      {R"([{"action":"allow"}])", true},
      {R"([{"action":"allow"},{"action":"deny","os":{"name":"windows"}}])", false},
      {R"([{"action":"deny","os":{"name":"osx"}}])", false},
      {R"([{"action":"allow","features":{"is_demo_user":true}}])", false},
      {R"([{"action":"allow","features":{}}])", false},
      {R"([{"action":"allow","os":{"arch":"x86"}}])", false},
      {R"([{"action":"allow","os":{"name":"windows","arch":"arm64"}}])", false},
      {R"([{"action":"allow","os":{"arch":"amd64"}}])", true},
      {R"([{"action":"allow","os":{"name":"Windows"}}])", false},
      {R"([{"action":"allow","os":{"name":3}}])", true},
      {R"([{"action":"allow","os":"windows"}])", true},
      {R"([{"action":"allow","os":{}}])", true},
      {R"([{"action":"allow"},5])", false},
      {R"([{"action":"allow"},{}])", false},
      {R"([5,{"action":"allow"}])", true},
      {R"([{"action":"Allow"}])", false},
      {R"([{"os":{"name":"windows"}}])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(launch_rules_allow(list(c.rules), windows), c.allowed) << c.rules;
}

TEST(LaunchRules, ComparesTheOsNameWithThePlatformOfTheBuild) {
  EXPECT_TRUE(launch_rules_allow(list(R"([{"action":"allow","os":{"name":"linux"}}])"), platform::linux_platform()));
  EXPECT_FALSE(launch_rules_allow(list(R"([{"action":"allow","os":{"name":"windows"}}])"), platform::linux_platform()));
}

TEST(CollectArguments, TakesTextsAndAllowedValuesInOrder) {
  // Objects need a rules list that allows them; without one the value is dropped, whereas a
  // library without rules is accepted. In an allowed array the texts are kept and the 3 is
  // skipped.
  const auto entries = list(R"([
    "--a",
    {"value":"no-rules"},
    {"rules":[],"value":"empty-rules"},
    {"rules":[{"action":"allow"}],"value":["x",3,"y"]},
    {"rules":[{"action":"allow"}],"value":"single"},
    {"rules":[{"action":"allow"}],"value":{"not":"text"}},
    {"rules":[{"action":"allow","features":{"has_custom_resolution":true}}],"value":"--width"},
    7, true, null, ["--nested"], {},
    "--b"
  ])");
  EXPECT_EQ(collect_arguments(entries, windows), (std::vector<std::string>{"--a", "x", "y", "single", "--b"}));
}

TEST(SubstitutePlaceholders, ReplacesKnownKeysOnly) {
  const PlaceholderTable table{{"auth_player_name", "Alex"}, {"version_name", "neoforge-21.1.77"}, {"empty", ""}};
  struct Case {
    const char* text;
    const char* expected;
  };
  // Names match exactly. An opening that matches nothing is copied and the scan goes on, so the
  // inner name in "${${auth_player_name}" is still replaced.
  const Case cases[] = {
      {"${auth_player_name}", "Alex"},
      {"${auth_player_name}-${auth_player_name}", "Alex-Alex"},
      {"--v=${version_name}", "--v=neoforge-21.1.77"},
      {"${unknown}", "${unknown}"},
      {"$auth_player_name", "$auth_player_name"},
      {"${AUTH_PLAYER_NAME}", "${AUTH_PLAYER_NAME}"},
      {"${${auth_player_name}", "${Alex"},
      {"${auth_player_name", "${auth_player_name"},
      {"a${empty}b", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(substitute_placeholders(c.text, table), c.expected) << c.text;
}

TEST(SubstitutePlaceholders, DoesNotExamineInsertedValuesAgain) {
  const PlaceholderTable table{{"a", "${b}"}, {"b", "B"}};
  // The text is read in one pass: a inserts "${b}", which stays, while the b written in the text
  // itself becomes B.
  EXPECT_EQ(substitute_placeholders("${a}${b}", table), "${b}B");
}

}  // namespace
}  // namespace orvane::launch
