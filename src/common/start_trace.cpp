/*
 * Writes one line a stage to standard error, stamped with the wall clock, when the environment
 * asks for it. The whole line is built in memory first and then handed over in one call.
 */
#include "common/start_trace.hpp"

#ifdef ORVANE_TEST_HOOKS

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace orvane::common {

void trace_start(std::string_view stage) {
  // The environment is looked up on the first call alone; setting the variable later in the
  // process has no effect.
  static const bool enabled = std::getenv("ORVANE_START_TRACE") != nullptr;
  if (!enabled) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char stamp[48];
  const int length = std::snprintf(stamp, sizeof stamp, "start-trace %lld.%06ld ",
                                   static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000,
                                   (now.tv_nsec % 1'000'000) / 1000);
  std::string line(stamp, static_cast<std::size_t>(length));
  line.append(stage);
  line.push_back('\n');
  // One write, so that lines of several threads never interleave.
  (void)!::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace orvane::common

#endif
