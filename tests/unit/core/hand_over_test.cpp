/*
 * Checks that the line handed over by another launch yields its arguments and folder, or nothing
 * at all when its form is wrong.
 */
#include "core/hand_over.hpp"

#include <gtest/gtest.h>

namespace orvane::core {
namespace {

TEST(HandOverLine, ReadsTheArgumentsAndTheFolderAndNothingElse) {
  const auto read = parse_hand_over(R"({"args":["launcher","orvane://x"],"cwd":"/home/é","extra":1})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->args, (std::vector<std::string>{"launcher", "orvane://x"}));
  EXPECT_EQ(read->cwd, "/home/é");

  // One fault refuses the whole line: a repeated key, a non-string argument, a missing or null
  // member.
  const char* refused[] = {
      R"({"args":[],"cwd":"/","cwd":"/tmp"})",
      R"({"args":["a",1],"cwd":"/"})",
      R"({"args":"a","cwd":"/"})",
      R"({"args":[]})",
      R"({"cwd":"/"})",
      R"({"args":[],"cwd":null})",
      R"([])",
      "",
  };
  for (const char* text : refused) EXPECT_FALSE(parse_hand_over(text).has_value()) << text;
}

}  // namespace
}  // namespace orvane::core
