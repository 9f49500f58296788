/*
 * Checks the JSON replies: a success embeds its value as raw JSON, a failure quotes and escapes
 * its message.
 */
#include "host/shim.hpp"

#include <gtest/gtest.h>

namespace orvane::host {
namespace {

TEST(ReplyEnvelope, CarriesTheValueUnchangedAndTheErrorAsAString) {
  EXPECT_EQ(reply_success("4096"), R"({"ok":true,"value":4096})");
  EXPECT_EQ(reply_success("null"), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_failure("commande \"réservée\"\n"), R"({"ok":false,"error":"commande \"réservée\"\n"})");
}

}  // namespace
}  // namespace orvane::host
