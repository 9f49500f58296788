/*
 * Reads "desktop.json" strictly as one record and hands out the few members needed elsewhere. The
 * `social` shortcuts go through the same two readers as the full choices, so they cannot disagree
 * with them; nothing is cached between calls.
 */
#include "lib/social_setting.hpp"

#include "common/files.hpp"
#include "common/json_read.hpp"
#include "lib/data_folder.hpp"

namespace orvane::lib {
namespace {

using Monitor = std::optional<std::pair<std::int32_t, std::int32_t>>;

// Reads every member the desktop settings define, so that a wrong one invalidates the
// record as a whole.
DesktopChoices read_choices(const common::Json& value) {
  const common::ObjectReader reader(value, "DesktopSettings");
  (void)reader.defaulted("close_to_tray", common::read_bool, false);
  (void)reader.defaulted("notifications", common::read_bool, true);
  DesktopChoices choices;
  choices.opening_simple = reader.defaulted("opening_simple", common::read_bool, false);
  choices.monitor = reader.defaulted(
      "monitor",
      [](const common::Json& monitor) -> Monitor {
        // An explicit null means the same as an absent member: no monitor.
        if (monitor.is_null()) return std::nullopt;
        // The size is checked before indexing: [1920, 0] gives a pair, while [1920] throws and so
        // costs the whole record.
        if (!monitor.is_array() || monitor.size() != 2)
          throw common::JsonReadError("invalid type: " + common::describe_json(monitor) + ", expected null or [x, y]");
        return std::pair{common::read_i32(monitor[0]), common::read_i32(monitor[1])};
      },
      Monitor{});
  choices.social = reader.defaulted("social", common::read_bool, false);
  return choices;
}

}  // namespace

// With "social" true but "notifications" given as text, the result is all defaults, so `social`
// comes back false.
DesktopChoices desktop_choices_in(std::string_view desktop_json) {
  auto choices = common::read_document(desktop_json, read_choices);
  return choices ? std::move(*choices) : DesktopChoices{};
}

DesktopChoices load_desktop_choices() {
  const auto folder = app_data_dir();
  if (!folder) return {};
  const auto content = common::read_file(*folder / "desktop.json");
  return content ? desktop_choices_in(*content) : DesktopChoices{};
}

bool social_enabled_in(std::string_view desktop_json) { return desktop_choices_in(desktop_json).social; }

bool social_enabled() { return load_desktop_choices().social; }

}  // namespace orvane::lib
