/*
 * Converts the desktop choices between a record and JSON, and loads or saves them in a data file.
 * One reader serves both the file and command input, so both obey the same type checks. Loading
 * turns a failure into the defaults, while saving hands its error to the caller. The source object
 * at the end holds no state: its `load` goes back to the file on each call.
 */
#include "desktop/desktop_settings.hpp"

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "core/data_file.hpp"
#include "core/data_folder.hpp"

namespace orvane::desktop {
namespace {

// The size is checked first so that both indexes exist: `[1920, 0]` gives {1920, 0}, while
// `[1920]` throws.
std::array<std::int32_t, 2> read_monitor(const common::Json& value) {
  if (!value.is_array() || value.size() != 2) {
    throw common::JsonReadError("invalid value: " + common::describe_json(value) + ", expected a list of 2 integers");
  }
  return {common::read_i32(value[0]), common::read_i32(value[1])};
}

// `to_json` writes null when no monitor is chosen, so null must be accepted here. Without this
// case `read_monitor` would throw on such a file, and loading it would lose the other choices to
// the defaults too.
std::optional<std::array<std::int32_t, 2>> read_optional_monitor(const common::Json& value) {
  if (value.is_null()) return std::nullopt;
  return read_monitor(value);
}

}  // namespace

DesktopSettings read_desktop_settings(const common::Json& value) {
  const common::ObjectReader object(value, "desktop settings");
  // A fresh record supplies the fallback values, so the defaults are stated once, in the type
  // itself.
  const DesktopSettings defaults;
  DesktopSettings settings;
  settings.close_to_tray = object.defaulted("close_to_tray", common::read_bool, defaults.close_to_tray);
  settings.notifications = object.defaulted("notifications", common::read_bool, defaults.notifications);
  settings.social = object.defaulted("social", common::read_bool, defaults.social);
  settings.monitor = object.defaulted("monitor", read_optional_monitor, defaults.monitor);
  settings.opening_simple = object.defaulted("opening_simple", common::read_bool, defaults.opening_simple);
  return settings;
}

common::OrderedJson to_json(const DesktopSettings& settings) {
  common::OrderedJson json = common::OrderedJson::object();
  json["close_to_tray"] = settings.close_to_tray;
  json["notifications"] = settings.notifications;
  json["social"] = settings.social;
  json["monitor"] = settings.monitor ? common::OrderedJson::array({(*settings.monitor)[0], (*settings.monitor)[1]})
                                     : common::OrderedJson(nullptr);
  json["opening_simple"] = settings.opening_simple;
  return json;
}

DesktopSettings load_desktop_settings() {
  return core::read_data_file(core::desktop_json_path(), read_desktop_settings).value_or(DesktopSettings{});
}

common::Status save_desktop_settings(const DesktopSettings& settings) {
  auto path = core::desktop_json_path();
  if (!path) return common::fail(std::move(path).error());
  return common::write_file_atomic(*path, common::write_compact(to_json(settings)), {.create_parents = true});
}

namespace {

class DesktopSettingsFile final : public core::DesktopSettingsSource {
 public:
  [[nodiscard]] DesktopSettings load() const override { return load_desktop_settings(); }
};

}  // namespace

// The static object is made on the first call and outlives it, so callers may keep the reference.
const core::DesktopSettingsSource& desktop_settings_file() {
  static const DesktopSettingsFile file;
  return file;
}

}  // namespace orvane::desktop
