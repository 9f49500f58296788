/*
 * Gathers events and one session record in memory and sends them together after a delay.
 * `queue_event` and `store_session_record` put their item in place and call `start_uploader`,
 * which schedules `upload` unless one is already pending. `upload` moves both stores out, reads
 * the consent and posts one batch. The runner, the queue and the record each have their own mutex,
 * and no method takes two at once.
 */
#include "telemetry/telemetry.hpp"

#include <vector>

#include "common/http_client.hpp"
#include "common/url.hpp"
#include "platform/platform.hpp"
#include "telemetry/telemetry_batch.hpp"

namespace orvane::telemetry {

void Telemetry::attach(core::TaskRunner* tasks) {
  std::lock_guard lock(tasks_mutex_);
  tasks_ = tasks;
}

void Telemetry::queue_event(std::string_view event, std::optional<std::string> detail,
                            std::optional<std::string> pack) {
  // Asked before the queue's lock is taken, because the default consent source reads a file and
  // other threads should not wait for that.
  if (!services_.consent().telemetry) return;
  {
    std::lock_guard lock(queue_mutex_);
    // With 50 events waiting, the oldest leaves first and the new one makes 50 again.
    if (queue_.size() >= max_queued_events) queue_.pop_front();
    queue_.push_back(telemetry_event(event, detail, pack));
  }
  start_uploader();
}

// Consent is not asked here; `upload` drops the record if it is missing by then.
void Telemetry::store_session_record(common::Json record) {
  {
    std::lock_guard lock(record_mutex_);
    session_record_ = std::move(record);
  }
  start_uploader();
}

void Telemetry::forget_pending() {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.clear();
  }
  std::lock_guard lock(record_mutex_);
  session_record_.reset();
}

std::size_t Telemetry::queued_events() const {
  std::lock_guard lock(queue_mutex_);
  return queue_.size();
}

bool Telemetry::has_session_record() const {
  std::lock_guard lock(record_mutex_);
  return session_record_.has_value();
}

void Telemetry::start_uploader() {
  // The exchange tests and sets in one step, so of two threads arriving together one schedules the
  // uploader. The other's item is already stored and goes with the same batch.
  if (uploader_pending_.exchange(true)) return;
  std::lock_guard lock(tasks_mutex_);
  if (tasks_ == nullptr) {
    // The mark has to be withdrawn, or every later call would return above even once a runner is
    // attached. What waits stays until the next event or record.
    uploader_pending_.store(false);
    return;
  }
  // The wait is a timer; the send, which blocks, goes to the blocking pool.
  core::TaskRunner* tasks = tasks_;
  (void)tasks->after(services_.upload_delay, [this, tasks] { tasks->post_blocking([this] { upload(); }); });
}

void Telemetry::upload() {
  // Cleared before the stores are emptied: an item added after they were taken then starts its own
  // uploader. Cleared at the end, such an item could be left with none.
  uploader_pending_.store(false);
  std::vector<common::Json> events;
  {
    std::lock_guard lock(queue_mutex_);
    events.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    // Moving out leaves the emptied elements in the deque, so they still have to be removed.
    queue_.clear();
  }
  std::optional<common::Json> record;
  {
    std::lock_guard lock(record_mutex_);
    record = std::exchange(session_record_, std::nullopt);
  }
  // Read once what was gathered is taken: a refusal that came meanwhile wins.
  const ConsentSettings consent = services_.consent();
  // What was taken is dropped here, not put back.
  if (!consent.telemetry) return;
  // Both can be empty after `forget_pending`. Returning now also keeps `hardware_sent_` unset, so
  // the first real batch still carries the hardware.
  if (events.empty() && !record) return;
  BatchInput batch{.install_id = consent.install_id,
                   .hardware = services_.hardware(),
                   .events = std::move(events),
                   .with_hardware = !hardware_sent_.exchange(true),
                   .screen_height = screen_height_.load(),
                   .session = std::move(record),
                   .os_name = services_.os_name};
  services_.post(telemetry_batch(batch));
}

Telemetry& process_telemetry() {
  // Built on the first call, once even when threads race for it, and shared by all callers.
  static Telemetry telemetry(TelemetryServices{
      .post =
          [](std::string body) {
            auto client = common::http_client();
            if (!client) return;
            (void)client->post_json(common::join_url(common::hub_base_url(), "/v1/telemetry"), std::move(body));
          },
      .os_name = platform::current_platform().os_name});
  return telemetry;
}

}  // namespace orvane::telemetry
