#pragma once
// The question "does a game run?" as the core asks it: the launch answers it (its running-game
// record); the tray, the install commands and their tests ask through this interface.

namespace orvane::core {

class GameProbe {
 public:
  virtual ~GameProbe() = default;
  // Asks without waiting; never fails. Safe from any thread.
  [[nodiscard]] virtual bool is_game_running() const = 0;
};

}  // namespace orvane::core
