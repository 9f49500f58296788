#include "launch/running_game.hpp"

namespace orvane::launch {
namespace {

class NoRunningGame final : public GameProbe {
 public:
  [[nodiscard]] bool is_game_running() const override { return false; }
};

}  // namespace

const GameProbe& no_running_game() {
  static const NoRunningGame probe;
  return probe;
}

}  // namespace orvane::launch
