#pragma once
// JSON writing in the project's three forms. Own records are built as OrderedJson so
// their members come out in declaration order; JSON passed through from the hub is a
// sorted Json. Text that is not valid UTF-8 is written with U+FFFD in place of each
// invalid sequence, never refused.

#include <string>

#include "common/json_read.hpp"

namespace orvane::common {

// No white space at all.
[[nodiscard]] std::string write_compact(const OrderedJson& value);
// Compact with object members in ascending order of their names.
[[nodiscard]] std::string write_sorted_compact(const Json& value);
// Two-space indent, ": " after names, no final newline.
[[nodiscard]] std::string write_pretty(const OrderedJson& value);

// The text with each invalid UTF-8 sequence replaced by U+FFFD.
[[nodiscard]] std::string utf8_lossy(const std::string& text);

}  // namespace orvane::common
