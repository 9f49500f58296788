#pragma once
// Checks on names and relative paths taken from downloaded metadata before they become
// file-system paths. None of them lets a name leave its folder, and none accepts a NUL or
// another control character.

#include <string_view>

namespace orvane::minecraft {

// Not empty, not "." or "..", no '/', '\' or ':'. For version ids, asset index ids and
// runtime components.
[[nodiscard]] bool is_plain_name(std::string_view name);

// Not empty, no leading '/', no '\' or ':', no '/'-separated component "." or "..". For
// library paths.
[[nodiscard]] bool is_safe_relative_path(std::string_view path);

// Like a safe relative path, except that "." components pass (they are normalised away).
// For the keys of a runtime manifest.
[[nodiscard]] bool is_safe_runtime_key(std::string_view key);

// Exactly 40 hexadecimal digits, either case.
[[nodiscard]] bool is_sha1_hex(std::string_view text);

}  // namespace orvane::minecraft
