#include "common/file_transfers.hpp"

#include <gtest/gtest.h>

namespace orvane::common {
namespace {

TEST(ContentRange, ReadsOnlyWellFormedRangesWithinTheirTotal) {
  struct Case {
    const char* header;
    std::optional<std::uint64_t> first, last, total;
  };
  const Case cases[] = {
      {"bytes 0-1048575/3158073", 0, 1048575, 3158073},
      {"bytes 5-5/6  ", 5, 5, 6},
      {"bytes 0-99/*", {}, {}, {}},
      {"bytes */100", {}, {}, {}},
      {"bytes 10-9/100", {}, {}, {}},
      {"bytes 0-100/100", {}, {}, {}},
      {"bytes -1-5/10", {}, {}, {}},
      {"bytes 0-5", {}, {}, {}},
      {"items 0-5/10", {}, {}, {}},
      {"bytes 0-99999999999999999999/100", {}, {}, {}},
  };
  for (const auto& c : cases) {
    const auto range = parse_content_range(c.header);
    ASSERT_EQ(range.has_value(), c.first.has_value()) << c.header;
    if (!range) continue;
    EXPECT_EQ(range->bytes.first, *c.first) << c.header;
    EXPECT_EQ(range->bytes.last, *c.last) << c.header;
    EXPECT_EQ(range->total, *c.total) << c.header;
  }
}

}  // namespace
}  // namespace orvane::common
