#pragma once
// Whether the game that the launcher started (or adopted) still runs. The operations that
// change the installation ask it first; tests give their own answer.

namespace orvane::launch {

class GameProbe {
 public:
  virtual ~GameProbe() = default;
  // Asks without waiting; never fails. Safe from any thread.
  [[nodiscard]] virtual bool is_game_running() const = 0;
};

// The product's probe until the launcher starts games: no game ever runs.
[[nodiscard]] const GameProbe& no_running_game();

}  // namespace orvane::launch
