/*
 * The first `exchange` on `claimed_` decides, so `on_cancel_` runs at most once.
 */
#include "core/task_runner.hpp"

namespace orvane::core {

bool ScheduledCall::cancel() {
  if (claimed_.exchange(true)) return false;
  if (on_cancel_) on_cancel_();
  return true;
}

}  // namespace orvane::core
