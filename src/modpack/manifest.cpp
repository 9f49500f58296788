/*
 * Converts between the hub's JSON and the manifest types. The public readers hand the text to
 * `read_document` with a function for the top-level value, which calls one reader per nested
 * object; a failure comes back as text for the caller to wrap. Only the structure is judged here,
 * not whether paths or addresses are acceptable.
 */
#include "modpack/manifest.hpp"

#include "common/json_write.hpp"

namespace orvane::modpack {
namespace {

using common::Json;
using common::ObjectReader;

// The hash is taken as any string and the size as any unsigned 64-bit integer; neither is compared
// with a file here. An entry without "optional" is an ordinary file.
RemoteFile read_remote_file(const Json& value) {
  const ObjectReader object(value, "a manifest file object");
  return RemoteFile{.path = object.required("path", common::read_string),
                    .url = object.required("url", common::read_string),
                    .size = object.required("size", common::read_u64),
                    .sha256 = object.required("sha256", common::read_string),
                    .category = object.required("category", install_record::read_category),
                    .optional = object.optional("optional", install_record::read_optional_info)};
}

Manifest read_manifest_object(const Json& value) {
  const ObjectReader object(value, "a manifest object");
  // "files" must be present, though the list may be empty, while a manifest without
  // "optimizer_rules" reads as having none.
  return Manifest{
      .version = object.required("version", common::read_string),
      .minecraft = object.required("minecraft", common::read_string),
      .neoforge = object.required("neoforge", common::read_string),
      .neoforge_installer_sha256 = object.optional("neoforge_installer_sha256", common::read_string),
      .min_ram_mb = object.required("min_ram_mb", common::read_u64),
      .files = object.required("files", [](const Json& v) { return common::read_list(v, read_remote_file); }),
      .optimizer_rules = object.defaulted(
          "optimizer_rules", [](const Json& v) { return common::read_list(v, read_optimizer_rule); },
          std::vector<OptimizerRule>{}),
  };
}

VersionInfo read_version_info(const Json& value) {
  const ObjectReader object(value, "a version object");
  // Absent notes become an empty string, so users of the list need not tell missing from empty.
  return VersionInfo{.version = object.required("version", common::read_string),
                     .date = object.required("date", common::read_string),
                     .notes = object.defaulted("notes", common::read_string, std::string())};
}

}  // namespace

common::Expected<Manifest, std::string> read_manifest(std::string_view text) {
  return common::read_document(text, read_manifest_object);
}

common::Expected<std::vector<VersionInfo>, std::string> read_versions_list(std::string_view text) {
  // The top-level value is the array itself, not an object holding it.
  return common::read_document(text, [](const Json& v) { return common::read_list(v, read_version_info); });
}

std::string write_versions_list(const std::vector<VersionInfo>& versions) {
  // Created as an array so that no versions gives [] and not null. The ordered type keeps members
  // as inserted: version 1.2 dated "May" without notes is written as
  // [{"version":"1.2","date":"May","notes":""}].
  common::OrderedJson list = common::OrderedJson::array();
  for (const auto& info : versions) {
    common::OrderedJson item = common::OrderedJson::object();
    item["version"] = info.version;
    item["date"] = info.date;
    item["notes"] = info.notes;
    list.push_back(std::move(item));
  }
  return common::write_compact(list);
}

// Copies path and details, so the result stays valid after the manifest is gone.
std::vector<install_record::OptionalMod> collect_optional_mods(const std::vector<RemoteFile>& files) {
  std::vector<install_record::OptionalMod> mods;
  for (const auto& file : files)
    if (file.optional) mods.push_back({.path = file.path, .info = *file.optional});
  return mods;
}

}  // namespace orvane::modpack
