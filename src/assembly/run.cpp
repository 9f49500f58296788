#include "assembly/run.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assembly/launcher_tokens.hpp"
#include "assembly/startup.hpp"
#include "assembly/wiring.hpp"
#include "auth/auth_commands.hpp"
#include "bridge/bridge_commands.hpp"
#include "common/stack_thread.hpp"
#include "common/start_trace.hpp"
#include "config/app_context.hpp"
#include "core/deep_link.hpp"
#include "core/runtime.hpp"
#include "desktop/desktop_commands.hpp"
#include "desktop/desktop_settings.hpp"
#include "desktop/shell_commands.hpp"
#include "desktop/window_events.hpp"
#include "desktop/window_geometry.hpp"
#include "host/desktop_host.hpp"
#include "installation/install_commands.hpp"
#include "installation/mod_commands.hpp"
#include "installation/move_install.hpp"
#include "installation/uninstall.hpp"
#include "launch/launch_commands.hpp"
#include "launch/running_game.hpp"
#include "legal/legal.hpp"
#include "modpack/optimization_preview.hpp"
#include "shop/shop_commands.hpp"
#include "social/social_commands.hpp"
#include "support/support_commands.hpp"
#include "telemetry/telemetry_commands.hpp"

namespace orvane::assembly {
namespace {

constexpr int fatal_exit_code = 101;
// A start that found a running launcher which did not take its command line.
constexpr int unanswered_exit_code = 1;
constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;
// How long the exit waits for the tasks still running, so that it ends within a second of
// the request (a closed window, the tray's quit entry, an end signal).
constexpr std::chrono::milliseconds exit_grace{500};

struct Arguments {
  std::vector<std::string> all;  // as given, the program's path first
  bool automation = false;
};

Arguments read_arguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 0; i < argc; ++i) arguments.all.emplace_back(argv[i]);
#ifdef ORVANE_TEST_HOOKS
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) arguments.automation = true;
  }
#endif
  return arguments;
}

[[noreturn]] void fatal(const std::string& reason) {
  std::fprintf(stderr, "erreur fatale : %s\n", reason.c_str());
  std::fflush(stderr);
  std::exit(fatal_exit_code);
}

// Builds the application context on a thread with an 8 MiB stack and waits for it.
config::AppContext build_context() {
  std::optional<config::AppContext> context;
  std::string failure;
  auto started = common::run_on_stack_thread(context_stack_bytes, [&] {
    try {
      context = config::make_context(config::embedded_asset_table());
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  if (!started) fatal("unable to create thread with 8MiB stack (" + started.error() + ")");
  if (!context) {
    std::fprintf(stderr, "le contexte généré de l'application a échoué pendant sa création : %s\n", failure.c_str());
    std::fflush(stderr);
    std::exit(fatal_exit_code);
  }
  return std::move(*context);
}

}  // namespace

int run(int argc, char** argv) {
  common::trace_start("main");
  // A peer that closes its end must fail the write (curl, the bridge), not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  const Arguments arguments = read_arguments(argc, argv);
  const std::vector<std::string> schemes{"orvane"};

  auto host = host::make_desktop_host(host::HostOptions{arguments.automation});  // 1
  auto tasks = core::make_runtime();
  telemetry::Telemetry& telemetry = telemetry::process_telemetry();
  telemetry.attach(tasks.get());
  core::App app(*host, *tasks, launch::system_game_probe());  // holds SessionState and SocialState, both empty (4, 5)

  // 2: a second start hands its command line over and ends here.
  const auto claimed = host->claim_single_instance(
      arguments.all,
      [&app, schemes](std::vector<std::string> args, std::string cwd) { on_second_instance(app, args, cwd, schemes); });
  if (claimed == host::ClaimOutcome::handed_over) return 0;
  if (claimed == host::ClaimOutcome::unanswered || claimed == host::ClaimOutcome::too_long) return unanswered_exit_code;
  host->enable_deep_links(schemes);  // 3
  app.start_link = core::link_from_command_line(arguments.all, schemes);
  host->enable(host::Service::opener);                                                    // 6
  host->enable(host::Service::updater);                                                   // 7
  host->enable(host::Service::process);                                                   // 8
  host->enable(host::Service::dialogs);                                                   // 9
  host->enable(host::Service::notifications);                                             // 10
  host->on_setup([&app] { setup_app(app); });                                             // 11
  host->on_window_event([&app](std::string_view label, const core::WindowEvent& event) {  // 12
    return desktop::handle_window_event(app, label, event);
  });
  desktop::register_shell_commands(app.commands);
  legal::register_legal_commands(app.commands);
  const auth::AccountServices account_services = product_account_services();
  const auto stop_sign_in = auth::register_auth_commands(app.commands, account_services);
  social::register_social_commands(app.commands, account_services);
  shop::register_shop_commands(app.commands, account_services);
  const installation::InstallServices install_services = product_install_services();
  register_install_commands(app.commands, install_services);
  register_mod_commands(app.commands, install_services);
  register_uninstall_command(app.commands, install_services);
  register_move_commands(app.commands, install_services);
  desktop::register_desktop_commands(app.commands);
  app.close_to_tray = [] { return desktop::load_desktop_settings().close_to_tray; };
  register_launch_commands(app.commands, product_launch_services());
  // Connections and the accept loop hold the bridge too: it outlives the runtime's handlers.
  const auto game_bridge = std::make_shared<bridge::Bridge>(app.host);
  bridge::register_bridge_commands(app.commands, game_bridge);
  wire_bridge(app, game_bridge);
  const ProductTokens tokens(app, launch::handed_tokens());
  support::register_support_commands(app.commands, support::system_support_services(tokens));
  telemetry::register_telemetry_commands(app.commands, telemetry);
  modpack::register_optimization_commands(app.commands);
  host->on_command([&app](core::CommandCall call) { return core::dispatch_command(app, std::move(call)); });  // 13
  host->on_exit([&app, stop_sign_in](host::ExitPhase) {
    // Tool windows still open stay recorded as open; the background loops end.
    desktop::save_window_records_for_exit(app);
    app.background_stop.request_stop();
    // A sign-in waiting for the player would otherwise hold the exit until its code expires.
    stop_sign_in();
  });

  const config::AppContext context = build_context();  // 14
  common::trace_start("context built");
  if (auto built = host->build(context); !built)
    fatal("le lancement de l'application a échoué : " + built.error());  // 15
  const int exit_code = host->run();                                     // 16
  // Tasks still running hold the application: let them end while it exists. A session
  // sampler still running after that starts no uploader.
  telemetry.attach(nullptr);
  if (!core::end_within(std::move(tasks), exit_grace)) {
    // A task that does not end in time (stuck in a system call, or waiting out a transfer's
    // time limit) must not hold the exit. Every file is replaced through a rename, so a task
    // cut here leaves the previous content; nothing it uses is released before the end.
    std::fflush(nullptr);
    std::_Exit(exit_code);
  }
  return exit_code;
}

}  // namespace orvane::assembly
