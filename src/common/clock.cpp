/*
 * The time functions read whichever clock they are handed and turn its distance from the epoch
 * into an unsigned count. The two system clocks are function-local statics behind the abstract
 * types, so callers hold references that need no release.
 */
#include "common/clock.hpp"

#include <algorithm>

namespace orvane::common {
namespace {

struct SystemWallClock final : WallClock {
  [[nodiscard]] std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

struct SystemSteadyClock final : SteadyClock {
  [[nodiscard]] std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

WallClock::~WallClock() = default;
SteadyClock::~SteadyClock() = default;

const SteadyClock& system_steady_clock() {
  // Built on the first call; the language makes that initialisation thread-safe.
  static const SystemSteadyClock clock;
  return clock;
}

const WallClock& system_wall_clock() {
  static const SystemWallClock clock;
  return clock;
}

std::uint64_t unix_now_secs(const WallClock& clock) {
  const auto since_epoch = clock.now().time_since_epoch();
  // Tested before the cast, because a negative count made unsigned would become a huge time.
  if (since_epoch.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

u128 unix_now_nanos(const WallClock& clock) {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(clock.now().time_since_epoch()).count();
  // As above, a negative count must not reach the unsigned type.
  if (nanos < 0) return 0;
  return static_cast<u128>(nanos);
}

std::string u128_to_decimal(u128 value) {
  std::string digits;
  // The body runs before the test so that zero still yields one digit.
  do {
    // Digits come out lowest first: 120 builds "021", which the reversal turns into "120".
    digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace orvane::common
