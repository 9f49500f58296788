#include "host/event_queue.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvane::host {
namespace {

using namespace std::chrono_literals;
using Clock = EventQueue::Clock;
using Named = std::vector<std::pair<std::string, std::string>>;

// Small bounds, so that each one shows: four events or 100 bytes wait for a window, two
// events or 10 bytes go in one delivery.
constexpr EventLimits small{.backlog_events = 4, .backlog_bytes = 100, .batch_events = 2, .batch_bytes = 10};

Named named(const std::vector<QueuedEvent>& events) {
  Named out;
  for (const auto& queued : events) out.emplace_back(queued.event, *queued.payload);
  return out;
}

EventFlush flushed(EventQueue& queue, Clock::time_point now) {
  auto outcome = queue.flush(now);
  EXPECT_TRUE(std::holds_alternative<EventFlush>(outcome));
  return std::holds_alternative<EventFlush>(outcome) ? std::move(std::get<EventFlush>(outcome)) : EventFlush{};
}

TEST(EventQueue, DeliversInOrderInBoundedBatchesOnceAFrameWhenThePageIsDone) {
  EventQueue queue(small);
  const Clock::time_point start{};
  queue.listen("chat", "bridge-chat-media");
  queue.listen("optimization", "bridge-optimization");
  EXPECT_TRUE(queue.push("bridge-chat-media", "1"));
  EXPECT_FALSE(queue.push("bridge-optimization", "2"));  // one flush was asked for
  EXPECT_FALSE(queue.push("bridge-chat-media", "3"));
  EXPECT_FALSE(queue.push("bridge-chat-media", "4"));
  EXPECT_FALSE(queue.push("nobody-listens", "5"));

  auto first = flushed(queue, start);
  ASSERT_EQ(first.batches.size(), 2u);
  EXPECT_EQ(first.batches[0].label, "chat");
  EXPECT_EQ(named(first.batches[0].events), (Named{{"bridge-chat-media", "1"}, {"bridge-chat-media", "3"}}));
  EXPECT_EQ(first.batches[1].label, "optimization");
  EXPECT_EQ(named(first.batches[1].events), (Named{{"bridge-optimization", "2"}}));

  // The chat page is still busy: its next event waits, though a frame has passed.
  EXPECT_TRUE(queue.push("bridge-optimization", "6"));
  const auto early = queue.flush(start + 5ms);
  ASSERT_TRUE(std::holds_alternative<Clock::duration>(early));
  EXPECT_EQ(std::get<Clock::duration>(early), 11ms);
  EXPECT_FALSE(queue.delivered("optimization", first.batches[1].ticket));  // a flush is already asked for
  auto second = flushed(queue, start + 16ms);
  ASSERT_EQ(second.batches.size(), 1u);
  EXPECT_EQ(named(second.batches[0].events), (Named{{"bridge-optimization", "6"}}));

  // The chat page is done: the rest of its events go at the next frame.
  EXPECT_FALSE(queue.delivered("chat", second.batches[0].ticket));  // another window's ticket
  EXPECT_TRUE(queue.delivered("chat", first.batches[0].ticket));
  ASSERT_TRUE(std::holds_alternative<Clock::duration>(queue.flush(start + 20ms)));
  auto third = flushed(queue, start + 32ms);
  ASSERT_EQ(third.batches.size(), 1u);
  EXPECT_EQ(named(third.batches[0].events), (Named{{"bridge-chat-media", "4"}}));
  EXPECT_TRUE(third.dropped.empty());
}

TEST(EventQueue, ABacklogBeyondItsBoundsLosesItsOldestEventsAndCountsThem) {
  EventQueue queue(small);
  const Clock::time_point start{};
  queue.listen("chat", "a");
  queue.listen("chat", "b");
  for (int i = 1; i <= 7; ++i) (void)queue.push(i % 2 == 0 ? "b" : "a", std::to_string(i));
  // Four events at most: 1, 2 and 3 are gone.
  auto first = flushed(queue, start);
  ASSERT_EQ(first.batches.size(), 1u);
  EXPECT_EQ(named(first.batches[0].events), (Named{{"b", "4"}, {"a", "5"}}));
  EXPECT_TRUE(first.dropped.empty());  // events still wait
  // 100 bytes at most: a large event pushes the small ones out, but the newest always stays,
  // and goes alone in its delivery.
  EXPECT_TRUE(queue.push("a", std::string(90, 'x')));
  EXPECT_FALSE(queue.push("b", std::string(120, 'y')));
  EXPECT_FALSE(queue.delivered("chat", first.batches[0].ticket));  // a flush is already asked for
  auto second = flushed(queue, start + 16ms);
  ASSERT_EQ(second.batches.size(), 1u);
  EXPECT_EQ(named(second.batches[0].events), (Named{{"b", std::string(120, 'y')}}));
  // The backlog is empty: what it lost is told once.
  ASSERT_EQ(second.dropped.size(), 1u);
  EXPECT_EQ(second.dropped[0].label, "chat");
  EXPECT_EQ(second.dropped[0].counts, (std::map<std::string, std::uint64_t, std::less<>>{{"a", 4}, {"b", 2}}));
  EXPECT_FALSE(queue.delivered("chat", second.batches[0].ticket));  // nothing waits
  (void)queue.push("a", "8");
  EXPECT_TRUE(flushed(queue, start + 32ms).dropped.empty());
}

TEST(EventQueue, EventsGoOnlyToTheListeningWindowsOfTheCurrentDocument) {
  EventQueue queue(small);
  const Clock::time_point start{};
  EXPECT_FALSE(queue.push("a", "before anyone listens"));
  queue.listen("main", "a");
  queue.listen("chat", "a");
  EXPECT_TRUE(queue.listens("chat", "a"));
  EXPECT_FALSE(queue.listens("chat", "b"));
  EXPECT_TRUE(queue.push("a", "1"));
  // A new document in the chat window: what waited for the old one goes.
  queue.reset("chat");
  EXPECT_FALSE(queue.listens("chat", "a"));
  auto first = flushed(queue, start);
  ASSERT_EQ(first.batches.size(), 1u);
  EXPECT_EQ(first.batches[0].label, "main");
  queue.unlisten("main", "a");
  EXPECT_FALSE(queue.push("a", "2"));

  // A window that goes reports what it lost at the next flush.
  queue.listen("chat", "a");
  for (int i = 0; i < 6; ++i) (void)queue.push("a", std::to_string(i));
  queue.forget("chat");
  EXPECT_FALSE(queue.listens("chat", "a"));
  auto second = flushed(queue, start + 16ms);
  EXPECT_TRUE(second.batches.empty());
  ASSERT_EQ(second.dropped.size(), 1u);
  EXPECT_EQ(second.dropped[0].counts, (std::map<std::string, std::uint64_t, std::less<>>{{"a", 2}}));
}

}  // namespace
}  // namespace orvane::host
