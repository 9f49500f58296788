/*
 * Keeps recent tokens behind a mutex, dropping the oldest when full, and hands out copies.
 */
#include "launch/handed_tokens.hpp"

namespace orvane::launch {

void HandedTokens::add(std::string token) {
  const std::lock_guard lock(mutex_);
  if (tokens_.size() == most_kept) tokens_.erase(tokens_.begin());
  tokens_.push_back(std::move(token));
}

std::vector<std::string> HandedTokens::all() const {
  const std::lock_guard lock(mutex_);
  return tokens_;
}

HandedTokens& handed_tokens() {
  // Allocated once and not destroyed, so threads still running at exit can use it.
  static HandedTokens* const tokens = new HandedTokens();
  return *tokens;
}

}  // namespace orvane::launch
