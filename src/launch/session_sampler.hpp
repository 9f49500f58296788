#pragma once
// The session sampler: with the player's consent, a thread per launched game follows the
// game's memory while it runs and, once it ended, leaves one session record for the next
// telemetry batch (a session under 120 seconds, or one whose memory was never seen, leaves
// none). The game's "session-stats.json" is removed at every launch and after every
// sampled session. Each sampler follows its own child, never "a game runs": a game launched
// soon after the end of another neither lengthens that one's session nor gives it its stats
// file, which then belongs to the later game and is left to its sampler.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "common/clock.hpp"
#include "common/json_read.hpp"
#include "common/sleeper.hpp"
#include "launch/launch_commands.hpp"
#include "launch/running_game.hpp"
#include "launch/session_files.hpp"

namespace orvane::launch {

struct SamplerServices {
  common::Sleeper& sleeper;
  const common::SteadyClock& clock;
  // Asked whether the sampled child still runs, and whether a later launch followed it.
  RunningGame& game;
  // The game process's working set in bytes; none when it is not found.
  std::function<std::optional<std::uint64_t>(platform::ProcessId)> working_set;
  // Whether the player consents now (read afresh at each call).
  std::function<bool()> consent;
  // Leaves the record for the next batch.
  std::function<void(common::Json record)> store_record;
  // Runs the sampler's body on a thread of its own; false when the thread cannot start.
  std::function<bool(std::function<void()>)> start_thread;
  std::chrono::milliseconds poll{5000};
  std::chrono::milliseconds sample_every{30'000};
};

// The record of a session of `seconds` (members sorted): duration_min, fps, graphics,
// gui_scale, max_fps, pack, ram_alloc_gb, ram_peak_gb, render_distance.
[[nodiscard]] common::Json session_record(std::uint64_t seconds, const std::optional<common::Json>& stats,
                                          const GameOptions& options, const SessionSampling& sampling,
                                          std::uint64_t peak_bytes);

// Removes the stats file, then, with consent, starts the sampler's thread; a thread that
// cannot start is skipped (the game runs on unsampled).
void start_session_sampler(const SessionSampling& sampling, const SamplerServices& services);

// The body of the sampler's thread; returns once the game has ended and its record is left.
void telemetry_session_thread(const SessionSampling& sampling, const SamplerServices& services);

// The process's own: real waits, the running-game records, /proc, the consent file and the
// process's telemetry.
[[nodiscard]] SamplerServices system_sampler_services();

}  // namespace orvane::launch
