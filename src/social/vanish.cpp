/*
 * Reads and switches a small JSON record kept below the recorded installation's root. Both
 * operations resolve the path through the install record, then load the file through the same
 * bounded reader. Reading turns a failure into the default value, while switching reports it and
 * goes ahead only on a record that already carries the admin flag.
 */
#include "social/vanish.hpp"

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/regular_file.hpp"
#include "install_record/record_store.hpp"
#include "core/data_folder.hpp"

namespace orvane::social {
namespace {

VanishChoice read_choice(const common::Json& value) {
  const common::ObjectReader reader(value, "VanishChoice");
  return VanishChoice{.admin = reader.defaulted("admin", common::read_bool, false),
                      .enabled = reader.defaulted("enabled", common::read_bool, false)};
}

// The file holds two booleans: anything larger was not written for the launcher.
constexpr std::size_t max_vanish_bytes = 64 * 1024;

// A file that cannot be read, is too large or does not parse gives the same empty result, so
// callers cannot tell these cases apart.
std::optional<VanishChoice> load_choice(const std::filesystem::path& path) {
  auto content = common::read_regular_file(path, max_vanish_bytes);
  if (!content) return std::nullopt;
  return read_vanish_choice(content->bytes);
}

}  // namespace

std::optional<VanishChoice> read_vanish_choice(std::string_view content) {
  auto choice = common::read_document(content, read_choice);
  if (!choice) return std::nullopt;
  return *choice;
}

common::OrderedJson to_json(const VanishChoice& choice) {
  return common::OrderedJson{{"admin", choice.admin}, {"enabled", choice.enabled}};
}

common::Result<std::filesystem::path> vanish_path() {
  auto record_path = core::install_json_path();
  if (!record_path) return common::fail(std::move(record_path).error());
  auto record = install_record::load_install_record(*record_path);
  if (!record) return common::fail(std::move(record).error());
  // A failure to load the record has already been returned; an empty value here means that there
  // is no record.
  if (!*record) return common::fail_message("aucune installation");
  return (*record)->root / "vozudadezuzud" / "vanish.json";
}

VanishChoice vanish_choice() {
  const auto path = vanish_path();
  if (!path) return {};
  return load_choice(*path).value_or(VanishChoice{});
}

common::Result<VanishChoice> set_vanish(bool enabled) {
  auto path = vanish_path();
  if (!path) return common::fail(std::move(path).error());
  // The file is read again at the moment of the switch, so the admin check does not rest on an
  // earlier vanish_choice answer.
  const auto current = load_choice(*path);
  if (!current || !current->admin) return common::fail_message("réservé aux admins");
  const VanishChoice next{.admin = true, .enabled = enabled};
  common::AtomicWriteOptions options;
  options.create_parents = true;
  if (auto written = common::write_file_atomic(*path, common::write_compact(to_json(next)), options); !written)
    return common::fail(std::move(written).error());
  return next;
}

}  // namespace orvane::social
