#pragma once
// How the conditional entries of a version profile are read at launch time: the library
// and argument rules, the argument lists, and the "${key}" placeholders filled in with the
// values of one launch. None of these fails: a malformed entry is ignored or disallows.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_read.hpp"
#include "platform/platform.hpp"

namespace orvane::launch {

// Whether a rule list lets its library or argument in on `platform`. The answer starts as
// disallowed; each rule in order: a non-object or an object without members disallows; a rule
// with a `features` member does not apply; an `os` object with members applies only when its
// text `name` (if any) equals the platform's name exactly and its text `arch` (if any) matches
// "x86_64"; an applying rule allows when `action` is exactly "allow", else disallows. An empty
// list disallows.
[[nodiscard]] bool launch_rules_allow(const std::vector<common::Json>& rules, const platform::Platform& platform);

// The texts of an argument list, in order, placeholders left in: a text entry as it is; an
// object whose `rules` list allows gives its text `value` or the texts of its `value` list;
// anything else gives nothing.
[[nodiscard]] std::vector<std::string> collect_arguments(const std::vector<common::Json>& entries,
                                                         const platform::Platform& platform);

// Key and value pairs; a key is the text between "${" and "}".
using PlaceholderTable = std::vector<std::pair<std::string, std::string>>;

// `text` with every exact "${key}" of the table replaced by its value, in one pass: inserted
// values are not examined again. Unknown keys and a "$" without brace stay as they are.
[[nodiscard]] std::string substitute_placeholders(std::string_view text, const PlaceholderTable& table);

}  // namespace orvane::launch
