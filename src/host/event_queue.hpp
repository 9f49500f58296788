#pragma once
// The events on their way to the windows. A producer (the game's bridge pushes thousands of
// lines a second) must never flood the main thread or a page: each window has a bounded
// backlog of the events it listens to, in the order they came; beyond it the oldest are
// dropped and counted. At most once a frame, each window that is not still busy with its
// previous batch gets the events waiting for it, up to a bounded batch, as one delivery: a
// page slower than the producer holds no more than its backlog and one batch in the host.
// Producers push from any thread; the main thread flushes and reports deliveries done.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/state_pacer.hpp"

namespace orvane::host {

struct EventLimits {
  std::size_t backlog_events = 2048;                         // waiting for one window
  std::size_t backlog_bytes = std::size_t{8} * 1024 * 1024;  // their payloads added up
  std::size_t batch_events = 256;                            // in one delivery
  std::size_t batch_bytes = std::size_t{1} * 1024 * 1024;    // a larger event goes alone
};

struct QueuedEvent {
  std::string event;
  std::shared_ptr<const std::string> payload;  // JSON text, shared by the windows it goes to
};

struct EventBatch {
  std::string label;
  std::uint64_t ticket = 0;  // names this delivery in `delivered`
  std::vector<QueuedEvent> events;
};

// The events one window lost since it last had none waiting, by event name.
struct DroppedEvents {
  std::string label;
  std::map<std::string, std::uint64_t, std::less<>> counts;
};

struct EventFlush {
  std::vector<EventBatch> batches;
  // Windows whose backlog has just emptied after dropping events, or that went meanwhile.
  std::vector<DroppedEvents> dropped;
};

class EventQueue {
 public:
  using Clock = std::chrono::steady_clock;

  explicit EventQueue(EventLimits limits = {}) : limits_(limits) {}

  // Which windows listen to which events, as their pages ask. Any thread.
  void listen(std::string_view label, std::string_view event);
  void unlisten(std::string_view label, std::string_view event);
  [[nodiscard]] bool listens(std::string_view label, std::string_view event) const;
  // A new document in the window: it listens to nothing, and nothing waits for it.
  void reset(std::string_view label);
  // The window went; what it lost is reported at the next flush.
  void forget(std::string_view label);

  // Queues the event for every window that listens to it. True when no flush is scheduled:
  // the caller must schedule one. Any thread.
  [[nodiscard]] bool push(std::string_view event, std::string payload_json);

  // At `now`, with a flush scheduled: the deliveries to make now (the flush is then over), or
  // how long to wait for the next frame.
  [[nodiscard]] std::variant<EventFlush, Clock::duration> flush(Clock::time_point now);
  // The page of `label` has handled the batch `ticket`. True when a flush must be scheduled
  // for the events that wait meanwhile.
  [[nodiscard]] bool delivered(std::string_view label, std::uint64_t ticket);

 private:
  struct Backlog {
    std::set<std::string, std::less<>> listened;
    std::deque<QueuedEvent> events;  // oldest first
    std::size_t bytes = 0;           // their payloads added up
    std::uint64_t in_flight = 0;     // the ticket of the delivery not finished yet, or 0
    std::map<std::string, std::uint64_t, std::less<>> dropped;
  };

  static void drop_oldest(Backlog& backlog);
  [[nodiscard]] std::vector<QueuedEvent> take_batch(Backlog& backlog) const;
  [[nodiscard]] bool schedule();

  EventLimits limits_;
  mutable std::mutex mutex_;
  std::map<std::string, Backlog, std::less<>> windows_;
  std::vector<DroppedEvents> gone_;  // dropped counts of windows forgotten since the last flush
  std::uint64_t last_ticket_ = 0;
  bool scheduled_ = false;
  bool flushed_before_ = false;
  Clock::time_point last_flush_{};
};

}  // namespace orvane::host
