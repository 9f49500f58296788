/*
 * Follows one launched game from a thread of its own and turns what it saw into a session record.
 * The launch side clears the old stats file and starts the thread; the thread polls the child by
 * its number, keeps the highest memory reading, and after the end gathers the stats and options.
 * Consent is asked both before the thread starts and before anything is stored.
 */
#include "launch/session_sampler.hpp"

#include <algorithm>
#include <system_error>

#include "launch/detached_thread.hpp"
#include "launch/running_game.hpp"
#include "telemetry/telemetry.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;
using common::Json;

constexpr std::uint64_t shortest_session_secs = 120;

void remove_stats(const fs::path& game_folder) {
  std::error_code ignored;
  fs::remove(session_stats_path(game_folder), ignored);
}

// MiB in half GiB steps, halves rounded away from zero: 4864 MiB gives 5.0.
double half_gib(std::uint64_t mib) { return static_cast<double>((mib + 256) / 512) / 2.0; }

Json optional_number(const std::optional<std::uint32_t>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

Json session_record(std::uint64_t seconds, const std::optional<Json>& stats, const GameOptions& options,
                    const SessionSampling& sampling, std::uint64_t peak_bytes) {
  const std::uint64_t minutes = seconds / 60;
  // Whole minutes are rounded to the nearest 5: 7 gives 9 / 5 * 5 = 5, 8 gives 10, and a session
  // of 2 minutes is recorded as 0.
  return Json{{"duration_min", (minutes + 2) / 5 * 5},
              {"fps", stats ? *stats : Json(nullptr)},
              {"graphics", optional_number(options.graphics)},
              {"gui_scale", optional_number(options.gui_scale)},
              {"max_fps", optional_number(options.max_fps)},
              {"pack", sampling.pack_version ? Json(*sampling.pack_version) : Json(nullptr)},
              {"ram_alloc_gb", half_gib(sampling.ram_mb)},
              {"ram_peak_gb", half_gib(peak_bytes >> 20U)},
              {"render_distance", optional_number(options.render_distance)}};
}

// The thread gets its own copies of both arguments, but the sleeper, clock and game inside
// `services` are references and must outlive it.
void start_session_sampler(const SessionSampling& sampling, const SamplerServices& services) {
  remove_stats(sampling.game_folder);
  if (!services.consent()) return;
  (void)services.start_thread([sampling, services] { telemetry_session_thread(sampling, services); });
}

void telemetry_session_thread(const SessionSampling& sampling, const SamplerServices& services) {
  const auto started = services.clock.now();
  std::uint64_t peak = 0;
  std::optional<std::chrono::steady_clock::time_point> last_sample;
  for (;;) {
    services.sleeper.sleep_for(services.poll, {});
    if (!services.game.child_running(sampling.child_number)) break;
    const auto now = services.clock.now();
    // With the default intervals the end is looked for every 5 seconds, while memory is read at
    // the first poll and then about every 30.
    if (last_sample && now - *last_sample < services.sample_every) continue;
    // Set before the reading, so a failed one is not repeated until the next interval.
    last_sample = now;
    if (const auto bytes = services.working_set(sampling.process)) peak = std::max(peak, *bytes);
  }
  // Counted from the start of this thread, and includes the wait before the poll that noticed the
  // end.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(services.clock.now() - started).count();
  // A later launch removed this game's stats file: what the folder holds now is the later
  // game's, for its own sampler.
  std::optional<Json> stats;
  if (!services.game.launched_after(sampling.child_number)) {
    stats = read_session_stats(sampling.game_folder);
    // Done before the checks below, so a session that leaves no record still leaves no stats file
    // behind.
    remove_stats(sampling.game_folder);
  }
  if (seconds < static_cast<std::int64_t>(shortest_session_secs) || peak == 0) return;
  // Asked again because the player may have withdrawn consent during the game.
  if (!services.consent()) return;
  services.store_record(session_record(static_cast<std::uint64_t>(seconds), stats,
                                       read_game_options(sampling.game_folder), sampling, peak));
}

SamplerServices system_sampler_services() {
  return SamplerServices{
      .sleeper = common::system_sleeper(),
      .clock = common::system_steady_clock(),
      .game = running_game(),
      .working_set = platform::process_working_set_bytes,
      .consent = [] { return telemetry::load_telemetry_settings().telemetry; },
      .store_record = [](Json record) { telemetry::process_telemetry().store_session_record(std::move(record)); },
      .start_thread = start_detached,
  };
}

}  // namespace orvane::launch
