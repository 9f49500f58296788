#include "common/file_transfers.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_https_server.hpp"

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

// Keeps what it is given, and gives up after `stop_after` bytes when set.
class Collector : public BodySink {
 public:
  explicit Collector(std::optional<std::size_t> stop_after = std::nullopt) : stop_after_(stop_after) {}
  bool begin(const AnswerStart& start) override {
    status = start.status;
    return true;
  }
  bool take(std::span<const char> bytes) override {
    body.append(bytes.data(), bytes.size());
    return !stop_after_ || body.size() < *stop_after_;
  }
  long status = 0;
  std::string body;

 private:
  std::optional<std::size_t> stop_after_;
};

std::string numbered_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 4093) % 256);
  return bytes;
}

class FileTransfersTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileTransfers> start(std::size_t held = FileTransfers::default_held_per_transfer) {
    HttpOptions options;
    options.extra_ca_file = testing::TestCa::shared().ca_file();
    auto transfers = FileTransfers::start(options, held);
    EXPECT_TRUE(transfers);
    return transfers ? std::move(*transfers) : nullptr;
  }
  testing::FakeHttpsServer server;
};

TEST_F(FileTransfersTest, ABodyArrivesWholeAndInOrderThoughItsTransferPausesAtEveryBlock) {
  const std::string content = numbered_bytes(6 * 1024 * 1024 + 7);
  server.serve("/big", 200, content);
  // Held to one byte, the transfer pauses after each block until the caller has taken it.
  const auto transfers = start(1);
  for (const std::optional<ByteRange> range : {std::optional<ByteRange>(), std::optional(ByteRange{5, 3'000'000})}) {
    Collector sink;
    const auto fetched = transfers->fetch(server.url("/big"), range, sink);
    ASSERT_TRUE(fetched) << fetched.error().text;
    EXPECT_EQ(sink.status, range ? 206 : 200);
    const std::string expected = range ? content.substr(5, 3'000'000 - 5 + 1) : content;
    EXPECT_TRUE(sink.body == expected) << sink.body.size();
  }
}

TEST_F(FileTransfersTest, AnAbandonedTransferEndsAndTheNextOneStillWorks) {
  const std::string content = numbered_bytes(4 * 1024 * 1024);
  server.serve("/big", 200, content);
  server.serve("/small", 200, "small");
  const auto transfers = start();
  Collector quitter(1000);
  const auto abandoned = transfers->fetch(server.url("/big"), std::nullopt, quitter);
  ASSERT_FALSE(abandoned);
  EXPECT_EQ(abandoned.error().kind, FetchError::Kind::abandoned);
  Collector next;
  ASSERT_TRUE(transfers->fetch(server.url("/small"), std::nullopt, next));
  EXPECT_EQ(next.body, "small");

  transfers->cancel();
  Collector late;
  const auto cancelled = transfers->fetch(server.url("/small"), std::nullopt, late);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().kind, FetchError::Kind::cancelled);
  EXPECT_TRUE(late.body.empty());
}

TEST_F(FileTransfersTest, AnErrorAnswerReachesNoSinkAndCarriesItsStatus) {
  server.serve("/empty", 200, "");
  const auto transfers = start();
  Collector sink;
  const auto unsatisfiable = transfers->fetch(server.url("/empty"), ByteRange{0, 99}, sink);
  ASSERT_FALSE(unsatisfiable);
  EXPECT_EQ(unsatisfiable.error().kind, FetchError::Kind::transport);
  EXPECT_EQ(unsatisfiable.error().status, 416);
  EXPECT_EQ(sink.status, 0);
  EXPECT_TRUE(sink.body.empty());
}

}  // namespace
}  // namespace orvane::common
