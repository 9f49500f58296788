/*
 * Checks how support links are read and what delivering them does. The rule table gives single
 * URLs to support_request_of, while the delivery tests pass lists of URLs to
 * handle_support_deep_link with a fake app and a slot. They then compare the recorded window
 * calls, the events sent to the page and the request left in the slot.
 */
#include "support/support_link.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_app.hpp"

namespace orvane::support {
namespace {

TEST(SupportLink, RuleTable) {
  struct Case {
    const char* url;
    std::optional<SupportRequest> request;
  };
  // No request means the URL is not a support link. A default request means it is one, but its
  // ticket is absent or unusable.
  const std::optional<SupportRequest> none;
  const SupportRequest no_ticket{};
  // The largest ticket read is 4294967295; one more falls back to no ticket instead of wrapping.
  // Escapes are decoded before the number is read, so %2B7 gives 7, and the first ticket of
  // several wins, here 9 over 3.
  const Case cases[] = {
      {"orvane://support/logs", no_ticket},
      {"orvane://support/logs/?ticket=42", SupportRequest{42}},
      {"orvane://support/logs//?ticket=42", SupportRequest{42}},
      {"ORVANE://support/logs?ticket=5", SupportRequest{5}},
      {"orvane://support/logs?ticket=0", no_ticket},
      {"orvane://support/logs?ticket=", no_ticket},
      {"orvane://support/logs?ticket", no_ticket},
      {"orvane://support/logs?ticket=-3", no_ticket},
      {"orvane://support/logs?ticket=4a", no_ticket},
      {"orvane://support/logs?ticket=7%20", no_ticket},
      {"orvane://support/logs?ticket=4294967295", SupportRequest{4294967295U}},
      {"orvane://support/logs?ticket=4294967296", no_ticket},
      {"orvane://support/logs?ticket=%2B7", SupportRequest{7}},
      {"orvane://support/logs?ticket=+7", no_ticket},
      {"orvane://support/logs?other=1&&ticket=9&ticket=3", SupportRequest{9}},
      {"orvane://support/logs?t%69cket=8", SupportRequest{8}},
      {"orvane://support/logs?ticket=12#frag", SupportRequest{12}},
      {"orvane://support/logs/more", none},
      {"orvane://support/", none},
      {"orvane:support/logs", none},
      {"orvane://Support/logs", none},
      {"https://support/logs", none},
      {"orvane://support/logs?ticket=1 2", none},
  };
  for (const auto& c : cases) EXPECT_EQ(support_request_of(c.url), c.request) << c.url;
}

TEST(SupportLink, ADeliveryStoresTheFirstSupportLinkShowsMainAndTellsThePage) {
  testing::FakeApp fake;
  SupportRequestSlot slot;
  // The unrelated link is skipped, ticket 3 is taken and ticket 4 is ignored, so one delivery
  // gives one event.
  const std::vector<std::string> first{"orvane://other", "orvane://support/logs?ticket=3",
                                       "orvane://support/logs?ticket=4"};
  handle_support_deep_link(fake.app, slot, first);
  EXPECT_EQ(fake.host.window_calls(), std::vector<std::string>{"show main"});
  ASSERT_EQ(fake.host.events().size(), 1u);
  EXPECT_EQ(fake.host.events()[0], (std::pair<std::string, std::string>{"support-logs-request", R"({"ticket":3})"}));

  const std::vector<std::string> second{"orvane://support/logs"};
  handle_support_deep_link(fake.app, slot, second);
  EXPECT_EQ(fake.host.events().size(), 2u);
  EXPECT_EQ(fake.host.events()[1].second, R"({"ticket":null})");
  // Nobody took ticket 3, and the second delivery overwrote it. Taking also empties the slot, so
  // the next take finds nothing.
  EXPECT_EQ(slot.take(), SupportRequest{}) << "a later link replaces the pending request";
  EXPECT_EQ(slot.take(), std::nullopt);
}

TEST(SupportLink, DeliveriesWithoutASupportLinkOrWithANonUrlChangeNothing) {
  testing::FakeApp fake;
  SupportRequestSlot slot;
  // One entry that is not a URL voids its whole delivery, even with a good support link after it.
  const std::vector<std::vector<std::string>> deliveries{
      {"orvane://support/"}, {"not a url", "orvane://support/logs"}, {"1x:bad", "orvane://support/logs"}};
  for (const auto& urls : deliveries) handle_support_deep_link(fake.app, slot, urls);
  EXPECT_TRUE(fake.host.events().empty());
  EXPECT_TRUE(fake.host.window_calls().empty());
  EXPECT_EQ(slot.take(), std::nullopt);
}

}  // namespace
}  // namespace orvane::support
