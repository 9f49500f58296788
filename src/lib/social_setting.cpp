#include "lib/social_setting.hpp"

#include "common/files.hpp"
#include "common/json_read.hpp"
#include "lib/data_folder.hpp"

namespace orvane::lib {
namespace {

// Reads every member the desktop settings define, so that a wrong one invalidates the
// record as a whole; only `social` is kept.
bool read_social(const common::Json& value) {
  const common::ObjectReader reader(value, "DesktopSettings");
  (void)reader.defaulted("close_to_tray", common::read_bool, false);
  (void)reader.defaulted("notifications", common::read_bool, true);
  (void)reader.defaulted("opening_simple", common::read_bool, false);
  (void)reader.defaulted(
      "monitor",
      [](const common::Json& monitor) {
        if (monitor.is_null()) return true;
        if (!monitor.is_array() || monitor.size() != 2)
          throw common::JsonReadError("invalid type: " + common::describe_json(monitor) + ", expected null or [x, y]");
        (void)common::read_i32(monitor[0]);
        (void)common::read_i32(monitor[1]);
        return true;
      },
      true);
  return reader.defaulted("social", common::read_bool, false);
}

}  // namespace

bool social_enabled_in(std::string_view desktop_json) {
  const auto social = common::read_document(desktop_json, read_social);
  return social && *social;
}

bool social_enabled() {
  const auto folder = app_data_dir();
  if (!folder) return false;
  const auto content = common::read_file(*folder / "desktop.json");
  return content && social_enabled_in(*content);
}

}  // namespace orvane::lib
