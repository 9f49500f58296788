/*
 * Checks which addresses a link may open, by running accepted and refused forms through
 * link_in_scope.
 */
#include "config/link_scope.hpp"

#include <gtest/gtest.h>

namespace orvane::config {
namespace {

TEST(LinkScope, OpensOnlyMailTelephoneAndWebAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The scheme matches in any case, but a web address also needs // and something after it.
  // Leading spaces, inner spaces and line breaks refuse the whole address rather than being
  // trimmed.
  const Case cases[] = {
      {"https://orvane-valtrek.fr/boutique", true},
      {"http://example.org", true},
      {"HTTPS://example.org", true},
      {"mailto:support@example.org", true},
      {"tel:+33100000000", true},
      {"file:///etc/passwd", false},
      {"orvane://support/logs?ticket=12", false},
      {"javascript:alert(1)", false},
      {"https:example.org", false},
      {"https://", false},
      {"", false},
      {" https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {"ftp://example.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(link_in_scope(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace orvane::config
