#pragma once
// The game launch: `launch_game` (checks, attestation, command line, start under the
// running-game slot, windows, watcher), `game_launched`, and the adoption at start-up of a
// game already running from the installation's runtime. What the launch reaches outside
// itself (process control, the mods scan, waits, telemetry, the session sampler, threads) is
// given here, so that tests run it against fakes.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.hpp"
#include "common/command_error.hpp"
#include "common/sleeper.hpp"
#include "core/command_registry.hpp"
#include "core/desktop_settings.hpp"
#include "core/game_windows.hpp"
#include "install_record/install_record.hpp"
#include "launch/crash_detection.hpp"
#include "launch/handed_tokens.hpp"
#include "launch/java_command.hpp"
#include "launch/mods_gate.hpp"
#include "launch/running_game.hpp"

namespace orvane::core {
struct App;
}  // namespace orvane::core

namespace orvane::launch {

struct SessionSampling {
  platform::ProcessId process = 0;
  // As the running-game slot numbered the child: the sampler follows that child alone.
  std::uint64_t child_number = 0;
  std::uint64_t ram_mb = 0;
  std::filesystem::path game_folder;
  std::optional<std::string> pack_version;
};

struct LaunchServices {
  // What a game's start and end do to the windows; the desktop answers it.
  core::GameWindows& windows;
  RunningGame& game;
  LastLaunch& launches;
  // Where the attestation token handed to a started game is kept for the support archive.
  HandedTokens& handed_tokens;
  platform::ProcessControl& processes;
  common::Sleeper& sleeper;
  const common::WallClock& wall_clock;
  // The limit of one Mojang join attempt.
  std::chrono::milliseconds join_attempt_limit{8000};
  // The mods-folder scan against the record.
  std::function<common::Result<ModsScan>(const install_record::InstallRecord&)> scan_mods;
  // The machine's total physical memory in MiB, which bounds the memory a launch accepts.
  std::function<std::uint64_t()> total_ram_mb;
  // What the command line reads besides the profiles, taken afresh at each launch.
  std::function<CommandLineInputs()> command_line_inputs;
  // The launcher's own environment, "NAME=value" entries.
  std::function<std::vector<std::string>()> environment;
  // Records a telemetry event (name, detail, pack version) when the player consented.
  std::function<void(std::string_view, std::optional<std::string>, std::optional<std::string>)> queue_telemetry_event;
  std::function<void(const SessionSampling&)> start_session_sampler;
  // Runs the watcher's body on a thread of its own; false when the thread cannot start.
  std::function<bool(std::function<void()>)> start_thread;
};

// The process's own: real processes, waits and clocks, the installation's mods scan, the system's
// memory and processor count, ORVANE_GC, and the windows and desktop settings the assembly
// gives, the process's telemetry and session sampler.
[[nodiscard]] LaunchServices system_launch_services(core::GameWindows& windows,
                                                    const core::DesktopSettingsSource& desktop_settings);

// The body of `launch_game`: resolves with null or the launch warning as a JSON string.
// Refuses a memory outside the launcher window's sliders (`game_memory.hpp`), a second game
// or a launch while another one runs, and a launch while an operation on the installation
// holds the operation guard, which the launch then holds until its game has started.
[[nodiscard]] common::Result<std::string> launch_game(core::App& app, const LaunchServices& services,
                                                      std::uint64_t ram_mb);

// Tracks a game of the installation's runtime that is already running; silent on every
// failure (no data folder, no record, no launch information, nothing found).
void adopt_running_game(const LaunchServices& services);

// Registers launch_game and game_launched.
void register_launch_commands(core::CommandRegistry& registry, LaunchServices services);

}  // namespace orvane::launch
