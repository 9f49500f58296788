#pragma once
// The wall clock, injectable so that tests fix the time instead of waiting for it.

#include <chrono>
#include <cstdint>
#include <string>

namespace orvane::common {

__extension__ typedef unsigned __int128 u128;

struct WallClock {
  virtual ~WallClock();
  [[nodiscard]] virtual std::chrono::system_clock::time_point now() const = 0;
};

// The real clock of the machine; one instance for the whole process.
[[nodiscard]] const WallClock& system_wall_clock();

// A monotonic clock for deadlines, injectable beside the sleeper so that tests move time on
// instead of waiting for it.
struct SteadyClock {
  virtual ~SteadyClock();
  [[nodiscard]] virtual std::chrono::steady_clock::time_point now() const = 0;
};

// The machine's monotonic clock; one instance for the whole process.
[[nodiscard]] const SteadyClock& system_steady_clock();

// Whole seconds since 1970-01-01T00:00:00Z, truncated; 0 when the clock reads earlier.
[[nodiscard]] std::uint64_t unix_now_secs(const WallClock& clock = system_wall_clock());
// Nanoseconds since 1970-01-01T00:00:00Z; 0 when the clock reads earlier.
[[nodiscard]] u128 unix_now_nanos(const WallClock& clock = system_wall_clock());

// The number in decimal digits, without sign or leading zeros ("0" for zero).
[[nodiscard]] std::string u128_to_decimal(u128 value);

}  // namespace orvane::common
