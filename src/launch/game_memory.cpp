/*
 * Derives the proposed and the largest game memory from the machine's total, with subtractions
 * that stop at 0 instead of wrapping to huge values.
 */
#include "launch/game_memory.hpp"

#include <algorithm>

namespace orvane::launch {
namespace {

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

std::uint64_t recommended_ram_mb(std::uint64_t total_mb, std::uint64_t min_mb) {
  // With a floor of 4096, a total of 16384 gives min(14336, 8192) = 8192, while a total of 4096
  // gives min(2048, 4096) = 2048: `upper` wins over `min_mb`.
  const std::uint64_t upper = std::max<std::uint64_t>(saturating_sub(total_mb, 2048), 2048);
  const std::uint64_t proposal = std::min({total_mb / 2, saturating_sub(total_mb, 3072), std::uint64_t{10240}});
  return std::min(upper, std::max(proposal, min_mb));
}

std::uint64_t max_game_ram_mb(std::uint64_t total_mb) {
  const std::uint64_t recommended = recommended_ram_mb(total_mb, window_recommendation_floor_mb);
  return std::max(min_game_ram_mb, std::min(saturating_sub(total_mb, 2048), recommended + 2048));
}

}  // namespace orvane::launch
