/*
 * Reads the consent record from a small JSON file, replaces what cannot be used, and writes the
 * record back when the player answers. Loading hands the file's text to `read_consent_settings`,
 * which yields no consent for a missing or unreadable file or another scope. Saving starts from a
 * fresh load, so the identifier survives a new answer.
 */
#include "telemetry/consent_settings.hpp"

#include "common/files.hpp"
#include "common/ids.hpp"
#include "common/json_write.hpp"
#include "core/data_file.hpp"
#include "core/data_folder.hpp"

namespace orvane::telemetry {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t install_id_bytes = 32;

common::Result<fs::path> settings_path() {
  auto folder = core::app_data_dir();
  if (!folder) return common::fail(std::move(folder).error());
  return *folder / "settings.json";
}

// Each absent member takes its own default: a record without "scope" reads as scope 0, which
// differs from `consent_scope` and so voids a stored yes.
ConsentSettings read_stored(const common::Json& value) {
  const common::ObjectReader object(value, "the telemetry settings");
  return ConsentSettings{object.defaulted("telemetry", common::read_bool, false),
                         object.defaulted("install_id", common::read_string, std::string()),
                         object.defaulted("asked", common::read_bool, false),
                         object.defaulted("scope", common::read_u32, std::uint32_t{0})};
}

}  // namespace

std::string new_telemetry_install_id(const common::WallClock& clock) {
  return common::new_identifier("install", clock);
}

ConsentSettings read_consent_settings(const std::optional<std::string>& file_text, const common::WallClock& clock) {
  ConsentSettings settings;
  if (file_text) {
    if (auto stored = common::read_document(*file_text, read_stored)) settings = std::move(*stored);
  }
  // The empty default fails this test too, so a missing file also gets an identifier. It is not
  // written here: until a choice is saved, a later load makes another.
  if (settings.install_id.size() != install_id_bytes) settings.install_id = new_telemetry_install_id(clock);
  // A yes under scope 1 becomes telemetry false and asked false, so the question is open again. A
  // refusal under scope 1 does not enter here and stays answered.
  if (settings.telemetry && settings.scope != consent_scope) {
    settings.telemetry = false;
    settings.asked = false;
  }
  return settings;
}

ConsentSettings load_telemetry_settings() { return read_consent_settings(core::read_small_record(settings_path())); }

common::OrderedJson to_json(const ConsentSettings& settings) {
  common::OrderedJson json = common::OrderedJson::object();
  json["telemetry"] = settings.telemetry;
  json["install_id"] = settings.install_id;
  json["asked"] = settings.asked;
  json["scope"] = settings.scope;
  return json;
}

common::Result<ConsentSettings> save_consent_choice(bool enabled, bool reset) {
  ConsentSettings settings = load_telemetry_settings();
  settings.telemetry = enabled;
  settings.asked = true;
  settings.scope = consent_scope;
  // Without `reset` the loaded identifier is kept, including one that the load has just made,
  // which this save then makes permanent.
  if (reset) settings.install_id = new_telemetry_install_id();
  auto path = settings_path();
  if (!path) return common::fail(std::move(path).error());
  if (auto written =
          common::write_file_atomic(*path, common::write_pretty(to_json(settings)), {.create_parents = true});
      !written)
    return common::fail(std::move(written).error());
  return settings;
}

}  // namespace orvane::telemetry
