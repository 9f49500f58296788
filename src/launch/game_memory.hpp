#pragma once
// The game memory the launcher proposes and accepts, in MiB, from the machine's total
// physical memory. The launcher window's memory sliders run from 2048 to
// `max_game_ram_mb`; a launch asking for anything outside is refused, since nothing else
// bounds the heap given to the JVM (0 or 1 MiB is a heap it rejects, 2^64 - 1 MiB one it
// cannot reserve).

#include <cstdint>

namespace orvane::launch {

inline constexpr std::uint64_t min_game_ram_mb = 2048;
// The smallest recommendation the launcher window asks for (its `minMb`).
inline constexpr std::uint64_t window_recommendation_floor_mb = 4096;

// The game memory to propose for a machine of `total_mb` MiB:
// min(max(total - 2048, 2048), max(min(total / 2, total - 3072, 10240), min_mb)),
// subtractions saturating at 0.
[[nodiscard]] std::uint64_t recommended_ram_mb(std::uint64_t total_mb, std::uint64_t min_mb);

// The sliders' upper end: max(2048, min(total - 2048, the window's recommendation + 2048)).
[[nodiscard]] std::uint64_t max_game_ram_mb(std::uint64_t total_mb);

}  // namespace orvane::launch
