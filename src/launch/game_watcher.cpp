#include "launch/game_watcher.hpp"

namespace orvane::launch {

void game_watcher(const GameWatch& watch) {
  do {
    watch.sleeper.sleep_for(watch.interval, {});
  } while (watch.game.child_running(watch.child_number));
  core::App& app = watch.app;
  // A game launched since belongs to its own watcher, which ends the session after it.
  if (!watch.game.is_game_running()) {
    // The tool windows close but stay recorded as open; `main` comes back.
    watch.windows.game_ended(app);
  }
  const auto exit_code = watch.game.take_exit_status(watch.child_number);
  if (const auto crash = detect_game_crash(exit_code, watch.launch))
    app.host.emit_event(game_crashed_event, game_crash_json(*crash));
}

}  // namespace orvane::launch
