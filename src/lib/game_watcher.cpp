/*
 * Polls a launched game until it stops, then posts the window work to the main thread and checks
 * the exit status for a crash.
 */
#include "lib/game_watcher.hpp"

namespace orvane::lib {

void end_game_session_windows(Host& host) {
  host.close_window("optimization");
  host.close_window("chat");
  host.show_window("main");
}

void game_watcher(const GameWatch& watch) {
  do {
    watch.sleeper.sleep_for(watch.interval, {});
  } while (watch.game.is_game_running());
  Host& host = watch.host;
  // Captures the host and not `watch`, since the posted work may run after this function has
  // returned.
  host.run_on_main([&host] { end_game_session_windows(host); });
  const auto exit_code = watch.game.take_exit_status();
  if (const auto crash = launch::detect_game_crash(exit_code, watch.launches))
    host.emit_event(game_crashed_event, launch::game_crash_json(*crash));
}

}  // namespace orvane::lib
