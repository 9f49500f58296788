#pragma once
// The player's `social` choice in "desktop.json", read again at each use so that switching
// it takes effect at the next call. The file is read by the desktop settings' rules: absent
// members take their defaults, and content that is not one valid record (a member of the
// wrong type or given twice) counts as all defaults, `social` off.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace orvane::lib {

// The members of "desktop.json" that other modules read, by the same rules.
struct DesktopChoices {
  bool social = false;
  std::optional<std::pair<std::int32_t, std::int32_t>> monitor;
  bool opening_simple = false;
};

[[nodiscard]] DesktopChoices desktop_choices_in(std::string_view desktop_json);
// Of the data folder's "desktop.json"; the defaults when the folder or the file is missing.
[[nodiscard]] DesktopChoices load_desktop_choices();

// `social` of the content of "desktop.json".
[[nodiscard]] bool social_enabled_in(std::string_view desktop_json);
// `social` of the data folder's "desktop.json"; off when the folder or the file is missing.
[[nodiscard]] bool social_enabled();

}  // namespace orvane::lib
