/*
 * Sorts pushed events into one backlog per listening window and hands them out in ticketed
 * batches. The scheduled_ flag links the callers: whoever gets true from push or delivered must
 * arrange a flush, and the flag stays set until a flush gets past the frame wait. A window with a
 * batch in flight is passed over until delivered clears its ticket. The public methods hold mutex_
 * throughout; the private helpers lock nothing and rely on that.
 */
#include "host/event_queue.hpp"

#include <utility>

namespace orvane::host {

void EventQueue::listen(std::string_view label, std::string_view event) {
  const std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  if (found == windows_.end()) found = windows_.emplace(std::string(label), Backlog{}).first;
  found->second.listened.emplace(event);
}

void EventQueue::unlisten(std::string_view label, std::string_view event) {
  const std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return;
  // Events already queued under this name stay in the backlog and are still delivered.
  if (const auto listened = found->second.listened.find(event); listened != found->second.listened.end())
    found->second.listened.erase(listened);
}

bool EventQueue::listens(std::string_view label, std::string_view event) const {
  const std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  return found != windows_.end() && found->second.listened.contains(event);
}

void EventQueue::reset(std::string_view label) {
  const std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return;
  // A delivery in flight still ends with its ticket; the new document's events wait for it.
  Backlog& backlog = found->second;
  backlog.listened.clear();
  backlog.events.clear();
  backlog.bytes = 0;
}

void EventQueue::forget(std::string_view label) {
  const std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return;
  // Only the counts of dropped events survive the window; events still waiting are discarded
  // uncounted.
  if (!found->second.dropped.empty()) gone_.push_back(DroppedEvents{found->first, std::move(found->second.dropped)});
  windows_.erase(found);
}

bool EventQueue::push(std::string_view event, std::string payload_json) {
  const std::lock_guard lock(mutex_);
  std::shared_ptr<const std::string> payload;
  for (auto& [label, backlog] : windows_) {
    if (!backlog.listened.contains(event)) continue;
    if (!payload) payload = std::make_shared<const std::string>(std::move(payload_json));
    backlog.events.push_back(QueuedEvent{std::string(event), payload});
    // Each window is charged the full payload although it is shared. With the default 8 MiB limit,
    // 3, 3 and 1 MiB waiting plus a new 2 MiB make 9, so the oldest goes and 6 remain.
    backlog.bytes += payload->size();
    // The newest event always stays, however large.
    while (backlog.events.size() > 1 &&
           (backlog.events.size() > limits_.backlog_events || backlog.bytes > limits_.backlog_bytes))
      drop_oldest(backlog);
  }
  // A null payload means no window listened, and scheduled_ is then left untouched.
  return payload && schedule();
}

void EventQueue::drop_oldest(Backlog& backlog) {
  QueuedEvent& oldest = backlog.events.front();
  backlog.bytes -= oldest.payload->size();
  ++backlog.dropped[oldest.event];
  backlog.events.pop_front();
}

bool EventQueue::schedule() { return !std::exchange(scheduled_, true); }

std::variant<EventFlush, EventQueue::Clock::duration> EventQueue::flush(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  // Returning early leaves scheduled_ set, so pushes during the wait ask for no second flush; the
  // caller has to come back after the returned time.
  if (flushed_before_ && now < last_flush_ + state_frame) return last_flush_ + state_frame - now;
  scheduled_ = false;
  flushed_before_ = true;
  last_flush_ = now;
  EventFlush flush;
  flush.dropped = std::exchange(gone_, {});
  // A window still busy is flushed again once its page reports the delivery done.
  for (auto& [label, backlog] : windows_) {
    if (backlog.in_flight != 0 || backlog.events.empty()) continue;
    // Incremented before use, so tickets start at 1 and 0 can mean idle.
    backlog.in_flight = ++last_ticket_;
    flush.batches.push_back(EventBatch{label, backlog.in_flight, take_batch(backlog)});
    if (backlog.events.empty() && !backlog.dropped.empty())
      flush.dropped.push_back(DroppedEvents{label, std::exchange(backlog.dropped, {})});
  }
  return flush;
}

std::vector<QueuedEvent> EventQueue::take_batch(Backlog& backlog) const {
  std::vector<QueuedEvent> batch;
  std::size_t bytes = 0;
  while (!backlog.events.empty() && batch.size() < limits_.batch_events) {
    const std::size_t size = backlog.events.front().payload->size();
    if (!batch.empty() && size > limits_.batch_bytes - bytes) break;
    bytes += size;
    backlog.bytes -= size;
    batch.push_back(std::move(backlog.events.front()));
    backlog.events.pop_front();
  }
  return batch;
}

bool EventQueue::delivered(std::string_view label, std::uint64_t ticket) {
  const std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  // Tickets are not reused, so a late report from a forgotten window cannot end the delivery of a
  // new one with the same label.
  if (found == windows_.end() || found->second.in_flight != ticket) return false;
  found->second.in_flight = 0;
  return !found->second.events.empty() && schedule();
}

}  // namespace orvane::host
