/*
 * Keeps labels under one lock; a label added twice sits in the list twice, so it takes two `take`
 * calls to clear it.
 */
#include "core/shell_state.hpp"

#include <algorithm>

namespace orvane::core {

void ClosingWindows::add(std::string_view label) {
  const std::lock_guard lock(mutex_);
  labels_.emplace_back(label);
}

bool ClosingWindows::take(std::string_view label) {
  const std::lock_guard lock(mutex_);
  const auto found = std::ranges::find(labels_, label);
  if (found == labels_.end()) return false;
  labels_.erase(found);
  return true;
}

}  // namespace orvane::core
