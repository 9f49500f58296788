/*
 * Turns the JSON of a game or loader profile into a `Version`. `read_version_profile` derives the
 * path from the id, reads the file within the size limit and passes its text to
 * `read_version_profile_text`, stopping at the first step that fails. Below that, one small reader
 * per nested object fills its part of the result, and errors in the text come back as a string
 * that is wrapped as a json error only at the end.
 */
#include "minecraft/version_profile.hpp"

#include "common/files.hpp"
#include "common/regular_file.hpp"
#include "minecraft/names.hpp"

namespace orvane::minecraft {
namespace {

using common::Json;
using common::ObjectReader;
using common::read_string;

// Far above the largest profile of a release; a larger file is not a profile.
constexpr std::size_t max_profile_bytes = 16 << 20;

// Items are kept as raw JSON with no check of their type, so strings and objects may stand in one
// list.
std::vector<Json> read_values(const Json& value) {
  return common::read_list(value, [](const Json& item) { return item; });
}

Arguments read_arguments(const Json& value) {
  const ObjectReader object(value, "the arguments");
  return {.game = object.defaulted("game", read_values, std::vector<Json>{}),
          .jvm = object.defaulted("jvm", read_values, std::vector<Json>{})};
}

std::optional<std::string> read_artifact_path(const Json& value) {
  return ObjectReader(value, "a library's artifact").optional("path", read_string);
}

// Two absences fold into one: the outer optional is empty without "artifact", the inner one
// without "path". `value_or` flattens them, so {} and {"artifact":{}} both give no path.
std::optional<std::string> read_lib_downloads(const Json& value) {
  return ObjectReader(value, "a library's downloads").optional("artifact", read_artifact_path).value_or(std::nullopt);
}

Lib read_lib(const Json& value) {
  // A library without "downloads" is valid and has no path. `rules` stays optional, so absent
  // rules remain distinct from an empty list.
  const ObjectReader object(value, "a library");
  return {.name = object.required("name", read_string),
          .path = object.optional("downloads", read_lib_downloads).value_or(std::nullopt),
          .rules = object.optional("rules", read_values)};
}

// Looks at the raw JSON instead of using an `ObjectReader`, so a wrong type gives none and leaves
// the profile valid: 21 is taken, while "21", -1 and 21.5 are not.
std::optional<std::uint32_t> lenient_java_major(const Json& profile) {
  if (!profile.contains("javaVersion")) return std::nullopt;
  const Json& java = profile.at("javaVersion");
  if (!java.is_object() || !java.contains("majorVersion")) return std::nullopt;
  const Json& major = java.at("majorVersion");
  if (!major.is_number_unsigned()) return std::nullopt;
  const auto number = major.get<std::uint64_t>();
  // Checked before narrowing: 4294967296 would otherwise become 0.
  if (number > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

Version read_version(const Json& value) {
  const ObjectReader object(value, "a version profile");
  // Braced initialisers run in the order written, so the value has already passed the strict
  // readers when the lenient one looks at it.
  return {
      .inherits_from = object.optional("inheritsFrom", read_string),
      .main_class = object.optional("mainClass", read_string),
      .asset_index = object.optional("assetIndex",
                                     [](const Json& index) {
                                       return ProfileAssetIndex{
                                           .id = ObjectReader(index, "an asset index").required("id", read_string)};
                                     }),
      .arguments = object.optional("arguments", read_arguments),
      .libraries = object.defaulted(
          "libraries", [](const Json& list) { return common::read_list(list, read_lib); }, std::vector<Lib>{}),
      .java_major = lenient_java_major(value),
  };
}

}  // namespace

common::Result<std::filesystem::path> version_profile_path(const std::filesystem::path& root, std::string_view id) {
  const std::string name(id);
  // Must come before the join: ".." would climb out of "versions", and an absolute name would
  // replace `root` altogether. A plain "1.21.1" gives versions/1.21.1/1.21.1.json. The error
  // carries the id where a path usually stands.
  if (!is_plain_name(name))
    return common::fail(common::io_error(std::make_error_code(std::errc::invalid_argument), name));
  return root / "versions" / name / (name + ".json");
}

common::Expected<Version, std::string> read_version_profile_text(std::string_view text) {
  return common::read_document(text, read_version);
}

common::Result<Version> read_version_profile(const std::filesystem::path& root, std::string_view id) {
  auto path = version_profile_path(root, id);
  if (!path) return common::fail(std::move(path).error());
  auto text = common::read_regular_file(*path, max_profile_bytes);
  if (!text) return common::fail(std::move(text).error());
  auto version = read_version_profile_text(text->bytes);
  if (!version) return common::fail(common::CommandError::json(version.error()));
  return std::move(*version);
}

}  // namespace orvane::minecraft
