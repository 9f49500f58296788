#pragma once
// Readers of the texts of /proc/meminfo and /proc/cpuinfo, apart from the files so that any
// text can be given to them. Lines are "key: value" with blanks around the colon; a line
// that does not read is skipped.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/system_info.hpp"

namespace orvane::platform {

// Total and available memory from the "MemTotal" and "MemAvailable" lines ("MemTotal:
// 16318412 kB"; a value in kB is turned into bytes, any other is taken as a byte count).
// None unless both lines read: the two figures are reported together or not at all.
[[nodiscard]] std::optional<MemoryStatus> read_meminfo(std::string_view text);

// One processor per "processor" line, in order; the brand is the value of the "model name"
// line of its block (empty without one), after the one space that follows the colon.
[[nodiscard]] std::vector<Processor> read_cpuinfo(std::string_view text);

}  // namespace orvane::platform
