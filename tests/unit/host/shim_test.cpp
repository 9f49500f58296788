#include "host/shim.hpp"

#include <gtest/gtest.h>

namespace orvane::host {
namespace {

TEST(PageMessage, ReadsANameAndAnArgumentObject) {
  struct Case {
    const char* text;
    bool valid;
    const char* args;
  };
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

TEST(ReplyEnvelope, CarriesTheValueUnchangedAndTheErrorAsAString) {
  EXPECT_EQ(reply_success("4096"), R"({"ok":true,"value":4096})");
  EXPECT_EQ(reply_success("null"), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_failure("commande \"réservée\"\n"), R"({"ok":false,"error":"commande \"réservée\"\n"})");
}

}  // namespace
}  // namespace orvane::host
