#pragma once
// The launcher window and the two tool windows, `chat` and `optimization`: opening them
// at their places, bringing them forward, and putting them away and back around a game.
// Called on the main thread; none reports a failure to its caller.

#include <functional>

#include "core/app.hpp"
#include "core/game_windows.hpp"

namespace orvane::desktop {

// Shows, unminimizes and focuses `main` when it exists.
void show_main_window(core::App& app);

// Opens the chat window centred at its saved place and size, or brings the open one
// forward without moving it.
void open_chat_window(core::App& app, bool focus);
// Opens the optimisation window at its saved position, else beside the tray icon (see
// flyout_placement.hpp), or brings the open one forward without moving it.
void open_optimization_window(core::App& app, bool focus);

// Once a game started: the tool windows recorded as open come back, without the focus.
void reopen_saved_windows(core::App& app);
// Right after: `main` hides and `watch_game` starts on a plain thread of its own, which is
// never joined (it ends with the game).
void begin_game_session_windows(core::App& app, std::function<void()> watch_game);
// When the game has ended, from any thread: the open tool windows close (on the main
// thread) but stay recorded as open.
void end_game_session_windows(core::App& app);

// The core's game windows answered by the functions above.
[[nodiscard]] core::GameWindows& desktop_game_windows();

}  // namespace orvane::desktop
