/*
 * Checks the coarse hardware classes and the batches that the telemetry uploader sends. The
 * fixture gives Telemetry fixed hardware, a consent the tests can change and a post function that
 * stores each body. An event enters the queue, the fake runner lets the wait pass, and the
 * finished JSON is then read from the stored bodies.
 */
#include <gtest/gtest.h>

#include "fakes/fake_app.hpp"
#include "telemetry/telemetry.hpp"
#include "telemetry/telemetry_batch.hpp"

namespace orvane::telemetry {
namespace {

TEST(TelemetryBuckets, RamCoresAndScreen) {
  // The results fit rounding to the nearest GiB and then down to a bucket: 5631 MiB is about 5.5
  // GiB, becomes 5 and lands in 4, while 6143 MiB becomes 6. Zero still gets the smallest bucket,
  // 2.
  const std::pair<std::uint64_t, std::uint32_t> ram[] = {{16383, 16}, {16895, 16}, {3000, 2}, {200000, 128},
                                                         {6143, 6},   {5631, 4},   {0, 2}};
  for (const auto& [mib, bucket] : ram) EXPECT_EQ(ram_bucket(mib), bucket) << mib;
  // Counts between two buckets go down, so 20 gives 16. Zero is raised to 1, and 128 is held at
  // 64.
  const std::pair<std::uint64_t, std::uint32_t> cores[] = {{0, 1}, {1, 1}, {3, 2}, {20, 16}, {128, 64}};
  for (const auto& [count, bucket] : cores) EXPECT_EQ(core_bucket(count), bucket) << count;
  EXPECT_EQ(screen_class(0), std::nullopt);
  EXPECT_EQ(screen_class(1080), "1080p_or_less");
  EXPECT_EQ(screen_class(1081), "1440p");
  EXPECT_EQ(screen_class(1441), "2160p_plus");
}

class Uploader : public ::testing::Test {
 protected:
  Uploader() { telemetry.attach(&tasks); }

  // Lets the uploader's wait pass and runs what it posts.
  void wake() {
    tasks.run_timers();
    tasks.run_all();
  }

  // The consent callback reads this member at each call, so a test can withdraw consent between
  // queueing and sending.
  ConsentSettings consent{
      .telemetry = true, .install_id = "0123456789abcdef0123456789abcdef", .asked = true, .scope = 2};
  std::vector<std::string> sent;
  // Declared before telemetry and so destroyed after it, which keeps the attached runner alive for
  // as long as telemetry exists.
  testing::QueuedTaskRunner tasks;
  Telemetry telemetry{TelemetryServices{
      .consent = [this] { return consent; },
      .hardware =
          [] {
            // 16000 MiB is 15.6 GiB, which the batches report as 16.
            return platform::HardwareInfo{
                .total_ram_mb = 16000, .cpu_cores = 8, .cpu_brand = "cpu", .tier = platform::HardwareTier::medium};
          },
      .post = [this](std::string body) { sent.push_back(std::move(body)); },
      .os_name = "linux"}};
};

TEST_F(Uploader, OneBatchOfTheLastFiftySortedWithHardwareOnlyInTheFirst) {
  telemetry.set_primary_screen_height(1080);
  // Of e0 to e59 only the newest fifty are kept, so the batch runs from e10 to e59.
  for (int i = 0; i < 60; ++i) telemetry.queue_event("e" + std::to_string(i), std::nullopt, std::nullopt);
  wake();
  ASSERT_EQ(sent.size(), 1u);
  const auto batch = common::Json::parse(sent[0]);
  ASSERT_EQ(batch["events"].size(), 50u);
  EXPECT_EQ(batch["events"][0]["event"], "e10");
  EXPECT_EQ(batch["events"][49]["event"], "e59");
  // Keys come in alphabetical order, and a missing detail or pack is sent as null, not left out.
  EXPECT_TRUE(sent[0].starts_with(R"({"events":[{"detail":null,"event":"e10","pack":null},)")) << sent[0];
  EXPECT_TRUE(sent[0].ends_with(R"("hw":{"cpu_cores":8,"os":"linux","ram_gb":16,"screen":"1080p_or_less"},)"
                                R"("install_id":"0123456789abcdef0123456789abcdef","launcher":")" ORVANE_VERSION
                                R"(","ram_gb":16,"tier":"medium"})"))
      << sent[0];

  telemetry.queue_event("launch", "no_attestation", "1.0.0");
  telemetry.store_session_record(common::Json{{"duration_min", 5}, {"fps", nullptr}});
  wake();
  ASSERT_EQ(sent.size(), 2u);
  // The second batch has no hw part. The session record travels as perf, with os and ram_total_gb
  // added to its own fields and its null kept.
  EXPECT_EQ(sent[1], R"({"events":[{"detail":"no_attestation","event":"launch","pack":"1.0.0"}],)"
                     R"("install_id":"0123456789abcdef0123456789abcdef","launcher":")" ORVANE_VERSION
                     R"(","perf":{"duration_min":5,"fps":null,"os":"linux","ram_total_gb":16},)"
                     R"("ram_gb":16,"tier":"medium"})");
}

TEST_F(Uploader, SendsNothingWithoutConsentOrWithNothingTaken) {
  consent.telemetry = false;
  telemetry.queue_event("launch", std::nullopt, std::nullopt);
  // Without consent the event is refused on entry, not merely held back at sending time.
  EXPECT_EQ(telemetry.queued_events(), 0u);
  consent.telemetry = true;
  telemetry.queue_event("launch", std::nullopt, std::nullopt);
  consent.telemetry = false;  // withdrawn during the wait
  wake();
  EXPECT_TRUE(sent.empty());
  // Consent is asked again after the wait, and a withdrawal also discards what was queued.
  EXPECT_EQ(telemetry.queued_events(), 0u);

  consent.telemetry = true;
  telemetry.queue_event("launch", std::nullopt, std::nullopt);
  telemetry.forget_pending();
  wake();
  EXPECT_TRUE(sent.empty()) << "an uploader that wakes to an empty queue sends nothing";
}

}  // namespace
}  // namespace orvane::telemetry
