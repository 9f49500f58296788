#pragma once
// Timestamps of the start's stages, for bench/page-startup. Test builds write them to standard
// error when the environment variable ORVANE_START_TRACE is set, one line a stage:
//   start-trace <milliseconds since 1970, to the microsecond> <stage>
// Release builds write nothing.

#include <string_view>

namespace orvane::common {

#ifdef ORVANE_TEST_HOOKS
// Thread-safe; one write a line.
void trace_start(std::string_view stage);
#else
inline void trace_start(std::string_view /*stage*/) {}
#endif

}  // namespace orvane::common
