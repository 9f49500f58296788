/*
 * Whoever sets `claimed_` first wins; a later call returns false without running `on_cancel_`.
 */
#include "lib/task_runner.hpp"

namespace orvane::lib {

bool ScheduledCall::cancel() {
  if (claimed_.exchange(true)) return false;
  if (on_cancel_) on_cancel_();
  return true;
}

}  // namespace orvane::lib
