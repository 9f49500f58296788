/*
 * Checks the parsing of messages from the page into a command name and an argument object,
 * including input nested too deeply.
 */
#include "core/page_message.hpp"

#include <gtest/gtest.h>

namespace orvane::core {
namespace {

TEST(PageMessage, ReadsANameAndAnArgumentObject) {
  struct Case {
    const char* text;
    bool valid;
    const char* args;
  };
  // Absent and null arguments both become an empty object, so later code can rely on an object.
  // Arrays and strings are refused, not wrapped, and a repeated name is refused rather than
  // letting one win.
  const Case cases[] = {
      {R"({"name":"recommended_ram","args":{"minMb":4096}})", true, R"({"minMb":4096})"},
      {R"({"name":"install_status"})", true, "{}"},
      {R"({"name":"install_status","args":null})", true, "{}"},
      {R"({"name":"x","args":[1]})", false, ""},
      {R"({"name":"x","args":"a"})", false, ""},
      {R"({"args":{}})", false, ""},
      {R"({"name":7})", false, ""},
      {R"({"name":"a","name":"b"})", false, ""},
      {R"(["recommended_ram"])", false, ""},
      {"not json", false, ""},
  };
  for (const auto& c : cases) {
    const auto message = parse_page_message(c.text);
    ASSERT_EQ(message.has_value(), c.valid) << c.text;
    if (message) {
      EXPECT_EQ(message->args.dump(), c.args) << c.text;
    }
  }
}

TEST(PageMessage, AMessageNestedFarTooDeepIsRefusedWhole) {
  // About 200 KB: read naively, copying or writing its arguments would exhaust the stack.
  std::string deep = R"({"name":"x","args":{"a":)";
  // The brackets balance, so the text is well-formed JSON and its depth of 100,000 is the reason
  // for the refusal.
  for (int i = 0; i < 100'000; ++i) deep += "[";
  for (int i = 0; i < 100'000; ++i) deep += "]";
  deep += "}}";
  EXPECT_FALSE(parse_page_message(deep).has_value());
}

}  // namespace
}  // namespace orvane::core
