/*
 * Connects the launcher's commands to the consent file and to the pending telemetry. The answer is
 * written to disk before memory is touched, and the screen height is set before the start event is
 * queued, so that the batch carrying the hardware can include it.
 */
#include "telemetry/telemetry_commands.hpp"

#include <chrono>
#include <future>
#include <memory>

#include "core/app.hpp"
#include "core/data_folder.hpp"
#include "install_record/record_store.hpp"

namespace orvane::telemetry {
namespace {

// The main thread answers at once unless the event loop has ended.
constexpr auto monitor_wait = std::chrono::seconds(2);

std::optional<std::uint32_t> primary_screen_height(core::App& app) {
  // Shared with the task, which may run after the wait below has given up: its copy keeps the
  // promise alive until then.
  auto answer = std::make_shared<std::promise<std::optional<core::Monitor>>>();
  auto future = answer->get_future();
  app.host.run_on_main([&app, answer] { answer->set_value(app.host.primary_monitor()); });
  if (future.wait_for(monitor_wait) != std::future_status::ready) return std::nullopt;
  const auto monitor = future.get();
  // The sign is checked before the cast, which would turn a negative height into a huge unsigned
  // one.
  if (!monitor || monitor->bounds.height <= 0) return std::nullopt;
  return static_cast<std::uint32_t>(monitor->bounds.height);
}

}  // namespace

common::Result<ConsentSettings> save_telemetry_choice(Telemetry& telemetry, bool enabled, bool reset) {
  auto saved = save_consent_choice(enabled, reset);
  // The refusal is on disk first, so an event arriving after the emptying finds no consent.
  // Emptying first would let one be queued in between under the old answer.
  if (saved && !enabled) telemetry.forget_pending();
  return saved;
}

common::Result<std::string> telemetry_start(core::App& app, Telemetry& telemetry) {
  // Without an answer the height set earlier, or the initial 0, stays.
  if (const auto height = primary_screen_height(app)) telemetry.set_primary_screen_height(*height);
  auto path = core::install_json_path();
  if (!path) return common::fail(std::move(path).error());
  std::optional<std::string> pack;
  // The outer test is for a successful read, the inner one for a record being there. Failing
  // either leaves `pack` empty and the event is queued all the same.
  if (auto record = install_record::load_install_record(*path); record && *record) pack = (*record)->modpack_version;
  telemetry.queue_event("launcher_start", std::nullopt, std::move(pack));
  return core::json_null();
}

// The handlers keep a reference to `telemetry`, which therefore has to outlive their use by the
// registry.
void register_telemetry_commands(core::CommandRegistry& registry, Telemetry& telemetry) {
  registry.add("telemetry_settings", [](const core::CommandContext&) -> common::Result<std::string> {
    return core::json_result(to_json(load_telemetry_settings()));
  });
  registry.add("set_telemetry", [&telemetry](const core::CommandContext& call) -> common::Result<std::string> {
    auto saved = save_telemetry_choice(telemetry, call.args.boolean("enabled"), call.args.boolean("reset"));
    if (!saved) return common::fail(std::move(saved).error());
    return core::json_result(to_json(*saved));
  });
  registry.add("telemetry_start",
               [&telemetry](const core::CommandContext& call) { return telemetry_start(call.app, telemetry); });
}

}  // namespace orvane::telemetry
