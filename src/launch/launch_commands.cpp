/*
 * Carries a launch from the player's request to a running and watched Java process. The refusals
 * come first, from the memory bounds to the attestation, and only then are the config files pinned
 * and the process started. A successful start is recorded, changes the windows, and hands the
 * child to a watcher and a sampler. The slot is taken early and kept to the end, so the long
 * checks in between cannot let a second launch through. Both registered commands work on one
 * shared set of services.
 */
#include "launch/launch_commands.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include "common/utf8.hpp"
#include "core/app.hpp"
#include "core/data_folder.hpp"
#include "core/operation_guard.hpp"
#include "install_record/record_store.hpp"
#include "launch/attestation.hpp"
#include "launch/detached_thread.hpp"
#include "launch/game_environment.hpp"
#include "launch/game_memory.hpp"
#include "launch/game_watcher.hpp"
#include "launch/mods_gate.hpp"
#include "launch/pinned_config.hpp"
#include "launch/session_sampler.hpp"
#include "platform/hardware.hpp"
#include "platform/system_info.hpp"
#include "telemetry/classify_error.hpp"
#include "telemetry/telemetry.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;
using common::Result;

constexpr const char* already_running = "le jeu est déjà lancé";

// What the launch needs from the record. `java` is the recorded path joined to the installation
// root; the same path serves to start the game and to recognise one already running.
struct Installation {
  install_record::InstallRecord record;
  install_record::LaunchInfo launch;
  fs::path java;
};

// Two outcomes stay apart: a failure when the path or the record cannot be had, and an empty
// optional when there is no record, which load_installation turns into its own message.
Result<std::optional<install_record::InstallRecord>> load_record() {
  auto path = core::install_json_path();
  if (!path) return common::fail(std::move(path).error());
  return install_record::load_install_record(*path);
}

Result<Installation> load_installation() {
  auto record = load_record();
  if (!record) return common::fail(std::move(record).error());
  if (!*record) return common::fail_message("aucune installation");
  if (!(*record)->launch) return common::fail_message("installation incomplète, relancez l'installation");
  // `launch` and `java` are taken out before the return statement moves the record away; read
  // after that move, they would come from a moved-from object.
  auto launch = *(*record)->launch;
  fs::path java = (*record)->root / launch.java;
  return Installation{std::move(**record), std::move(launch), std::move(java)};
}

// The process id names the child to the system, which may reuse it later; the slot's number tells
// this child from another one.
struct StartedChild {
  platform::ProcessId id = 0;
  std::uint64_t number = 0;  // as the slot numbered it
};

// The end of a launch, under the slot: the second check, the pins and the start. The pins
// write with no lock held, so that `game_launched` and the watchers never wait on a disk.
Result<StartedChild> start_in_slot(const LaunchServices& services, RunningGame::Slot& slot,
                                   const LaunchCommand& command, std::vector<std::string> environment) {
  // The check in launch_game ran before the mods scan and the attestation, which may take seconds,
  // so a game may have appeared since.
  if (slot.child_alive() || slot.tracked_alive()) return common::fail_message(already_running);
  // Both pins come before the spawn, so that the game finds them when it reads its configuration.
  // They return nothing: a file that could not be patched does not stop the launch.
  patch_fml_toml(command.working_folder);
  patch_client_toml(command.working_folder, built_in_client_addresses());
  auto child =
      services.processes.spawn({command.program, command.arguments, command.working_folder, std::move(environment)});
  if (!child) return common::fail(std::move(child).error());
  return StartedChild{*child, slot.store_child(*child)};
}

// Reopens the tool windows recorded as open, hides `main` and starts the watcher of the
// child; when the watcher cannot start, `main` comes back at once (nothing else would ever
// show it again).
void begin_game_session(core::App& app, const LaunchServices& services, std::uint64_t child_number,
                        LastLaunch::Value launch) {
  // Done before the watcher starts, so that a game that ends at once cannot have its end handled
  // ahead of this change of the windows.
  services.windows.game_started(app);
  const GameWatch watch{app, services.windows, services.game, child_number, std::move(launch), services.sleeper};
  // The thread's body holds its own copy of `watch`, because this function returns while the
  // watcher is still running.
  if (services.start_thread([watch] { game_watcher(watch); })) return;
  std::fprintf(stderr, "surveillance du jeu impossible : la fenêtre du launcher reste affichée\n");
  services.windows.show_launcher(app);
}

// Both bounds are accepted values. On a machine whose maximum falls below min_game_ram_mb, no
// amount passes and the launch is refused.
common::Status check_game_memory(const LaunchServices& services, std::uint64_t ram_mb) {
  const std::uint64_t most = max_game_ram_mb(services.total_ram_mb());
  if (ram_mb >= min_game_ram_mb && ram_mb <= most) return {};
  return common::fail_message("mémoire du jeu refusée : " + std::to_string(ram_mb) + " Mo (de " +
                              std::to_string(min_game_ram_mb) + " à " + std::to_string(most) +
                              " Mo sur cet ordinateur)");
}

// Used for modified mods and for attestation failures marked as blocking; the other refusals of
// launch_game queue no event.
void blocked(const LaunchServices& services, std::string_view detail, const std::optional<std::string>& pack) {
  services.queue_telemetry_event("launch_blocked", std::string(detail), pack);
}

// A value that is not valid UTF-8 counts as unset, which leaves the collector to the automatic
// choice. A variable set to nothing still comes back as an empty string.
std::optional<std::string> gc_override() {
  const char* value = std::getenv("ORVANE_GC");
  if (value == nullptr || !common::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace

// Each step returns at its first failure, and the slot and the lease are given back by leaving the
// scope, the lease first since it was taken last. The refusals that need neither of them are made
// before.
Result<std::string> launch_game(core::App& app, const LaunchServices& services, std::uint64_t ram_mb) {
  if (auto memory = check_game_memory(services, ram_mb); !memory) return common::fail(std::move(memory).error());
  // Read once, so that the attestation and the command line are built from the same session.
  const auto session = app.session.get();
  if (!session) return common::fail_message("connexion Microsoft requise");
  // Held to the end of the launch: a second launch meanwhile finds the game launched.
  auto slot = services.game.take_slot();
  if (!slot) return common::fail_message(already_running);
  // Nothing writes the installation from its record's reading to the game's start.
  const auto lease = core::try_begin_operation();
  if (!lease) return common::fail_message(core::operation_busy_text);
  auto installation = load_installation();
  if (!installation) return common::fail(std::move(installation).error());
  const auto& record = installation->record;
  const auto& pack = record.modpack_version;
  // The first test asks about a game already known here; only when there is none does the second
  // look for a process of this installation's Java, and a process it finds is tracked from then
  // on.
  if (services.game.is_game_running() || services.game.track_game_process(installation->java))
    return common::fail_message(already_running);

  // Has to precede the attestation, which takes the scan's report as input.
  auto scan = services.scan_mods(record);
  if (!scan) return common::fail(std::move(scan).error());
  if (auto message = mods_modified_message(*scan)) {
    blocked(services, "mods_modified", pack);
    return common::fail_message(std::move(*message));
  }

  auto attestation = request_attestation(*session, scan->report_json,
                                         {.sleeper = services.sleeper, .attempt_limit = services.join_attempt_limit});
  if (!attestation) {
    // The launch ends here in both cases; `blocks_launch` only decides whether the refusal is also
    // queued as an event.
    if (attestation.error().blocks_launch)
      blocked(services, telemetry::classify_error(attestation.error().error), pack);
    return common::fail(std::move(attestation).error().error);
  }

  const LaunchTarget target{record.root, installation->launch.version_id, installation->java, ram_mb, *session};
  auto command = build_launch_command(target, services.command_line_inputs());
  if (!command) return common::fail(std::move(command).error());
  // Kept ahead of the start, so that the token is already on record once the game exists. A start
  // that fails afterwards does not take it back.
  if (attestation->token) services.handed_tokens.add(*attestation->token);
  auto environment = game_environment(services.environment(), {attestation->token, pack, app.bridge_endpoint});

  auto child = start_in_slot(services, *slot, *command, std::move(environment));
  if (!child) return common::fail(std::move(child).error());

  // Taken after the spawn, so a failed start leaves the previous launch on record. The watcher
  // receives this same value.
  const LastLaunch::Value started{command->working_folder, to_launch_time(services.wall_clock.now())};
  services.launches.record(started.game_folder, started.started);
  begin_game_session(app, services, child->number, started);
  services.start_session_sampler({child->id, child->number, ram_mb, command->working_folder, pack});
  // A warning does not undo the start: it marks the event and is then returned as a successful
  // result.
  services.queue_telemetry_event(
      "launch", attestation->warning ? std::optional<std::string>("no_attestation") : std::nullopt, pack);
  return attestation->warning ? core::json_result(*attestation->warning) : core::json_null();
}

// Needs only the Java path of the installation and takes neither the slot nor the operation guard.
// A process found here makes a later launch_game refuse.
void adopt_running_game(const LaunchServices& services) {
  auto installation = load_installation();
  if (!installation) return;
  (void)services.game.track_game_process(installation->java);
}

// `windows` and `desktop_settings` are held by reference, the latter inside a lambda, so both must
// outlive the returned services and their copies. The lambdas put off their queries until they are
// called: memory, settings and ORVANE_GC are not read while this table is built.
LaunchServices system_launch_services(core::GameWindows& windows, const core::DesktopSettingsSource& desktop_settings) {
  return LaunchServices{
      .windows = windows,
      .game = running_game(),
      .launches = last_launch(),
      .handed_tokens = handed_tokens(),
      .processes = platform::system_process_control(),
      .sleeper = common::system_sleeper(),
      .wall_clock = common::system_wall_clock(),
      .join_attempt_limit = std::chrono::milliseconds(8000),
      .scan_mods = scan_mods_folder,
      .total_ram_mb = [] { return platform::probe_hardware().total_ram_mb; },
      .command_line_inputs =
          [&desktop_settings] {
            const auto desktop = desktop_settings.load();
            std::optional<std::pair<std::int32_t, std::int32_t>> monitor;
            if (desktop.monitor) monitor.emplace((*desktop.monitor)[0], (*desktop.monitor)[1]);
            return CommandLineInputs{.platform = platform::current_platform(),
                                     .gc_override = gc_override(),
                                     .processors = platform::system_info().processors().size(),
                                     .display = {monitor, desktop.opening_simple}};
          },
      .environment = launcher_environment,
      .queue_telemetry_event =
          [](std::string_view event, std::optional<std::string> detail, std::optional<std::string> pack) {
            telemetry::process_telemetry().queue_event(event, std::move(detail), std::move(pack));
          },
      .start_session_sampler =
          [](const SessionSampling& sampling) { start_session_sampler(sampling, system_sampler_services()); },
      .start_thread = start_detached,
  };
}

// The handlers outlive this call, so the services move into a shared object that lives as long as
// either handler does.
void register_launch_commands(core::CommandRegistry& registry, LaunchServices services) {
  auto shared = std::make_shared<LaunchServices>(std::move(services));
  registry.add("launch_game", [shared](const core::CommandContext& call) {
    return launch_game(call.app, *shared, call.args.u64("ramMb"));
  });
  registry.add("game_launched", [shared](const core::CommandContext&) -> Result<std::string> {
    return core::json_result(shared->game.is_game_running());
  });
}

}  // namespace orvane::launch
