#pragma once
// Telemetry events and session records, sent only with the player's consent: events wait in
// a short queue (at most 50, the oldest pushed out), a session record waits beside them (a
// new one replaces it), and the first of them after a quiet period starts one uploader that
// waits, takes everything and sends it to the hub in one batch. The consent is read again
// when an event is queued and when the uploader has taken the queue, so that nothing
// gathered before a refusal is sent after it. Nothing is retried or written to disk.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_read.hpp"
#include "core/task_runner.hpp"
#include "core/telemetry_sink.hpp"
#include "platform/hardware.hpp"
#include "telemetry/classify_error.hpp"
#include "telemetry/consent_settings.hpp"

namespace orvane::telemetry {

inline constexpr std::size_t max_queued_events = 50;

struct TelemetryServices {
  std::chrono::milliseconds upload_delay{30'000};
  std::function<ConsentSettings()> consent = load_telemetry_settings;
  std::function<platform::HardwareInfo()> hardware = [] { return platform::probe_hardware(); };
  // Sends one batch body to the hub; the answer is not read, a failure drops the batch.
  std::function<void(std::string body)> post;
  std::string_view os_name;
};

class Telemetry final : public core::TelemetrySink {
 public:
  explicit Telemetry(TelemetryServices services) : services_(std::move(services)) {}
  Telemetry(const Telemetry&) = delete;
  Telemetry& operator=(const Telemetry&) = delete;

  // Where the uploader runs; none stops new uploaders (at exit, before the runner goes).
  void attach(core::TaskRunner* tasks);

  // Queues {event, detail, pack} with consent and makes sure an uploader runs; without
  // consent does nothing.
  void queue_event(std::string_view event, std::optional<std::string> detail, std::optional<std::string> pack) override;
  // Replaces the waiting session record and makes sure an uploader runs.
  void store_session_record(common::Json record);
  // The height in physical pixels of the primary monitor, reported in `hw`.
  void set_primary_screen_height(std::uint32_t height) { screen_height_.store(height); }
  // After a refusal: empties the queue, then drops the waiting record.
  void forget_pending();

  [[nodiscard]] std::size_t queued_events() const;
  [[nodiscard]] bool has_session_record() const;

 private:
  void start_uploader();
  // The uploader's body once its wait is over; blocks on the network.
  void upload();

  TelemetryServices services_;
  std::mutex tasks_mutex_;
  core::TaskRunner* tasks_ = nullptr;  // under tasks_mutex_
  mutable std::mutex queue_mutex_;
  std::deque<common::Json> queue_;  // under queue_mutex_
  mutable std::mutex record_mutex_;
  std::optional<common::Json> session_record_;  // under record_mutex_; never held with queue_mutex_
  std::atomic<bool> uploader_pending_{false};
  std::atomic<bool> hardware_sent_{false};
  std::atomic<std::uint32_t> screen_height_{0};
};

// The process's own: consent from the data folder, the machine's hardware, batches posted
// to "{hub}/v1/telemetry" with the launcher's HTTP client.
[[nodiscard]] Telemetry& process_telemetry();

}  // namespace orvane::telemetry
