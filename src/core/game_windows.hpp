#pragma once
// What a game's start and end do to the launcher's windows. The launch asks; the desktop
// answers, and the assembly wires the two. Callable from any thread: the windows change on
// the main thread.

namespace orvane::core {

struct App;

class GameWindows {
 public:
  virtual ~GameWindows() = default;
  // A game started: the tool windows recorded as open come back without the focus, and
  // `main` hides.
  virtual void game_started(App& app) = 0;
  // The game ended: the open tool windows close but stay recorded as open, and `main` comes
  // back.
  virtual void game_ended(App& app) = 0;
  // `main` comes back, for a game that nothing will watch.
  virtual void show_launcher(App& app) = 0;
};

}  // namespace orvane::core
