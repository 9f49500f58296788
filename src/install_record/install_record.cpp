/*
 * Converts install records to and from JSON. Reading goes from the record object down through one
 * small reader per part, and the first violation throws JsonReadError, so no partly filled record
 * is returned. Writing builds an ordered object whose key order is the order of the assignments.
 * One table maps categories to their names in both directions, which keeps what is written
 * readable again.
 */
#include "install_record/install_record.hpp"

#include <array>
#include <utility>

namespace orvane::install_record {
namespace {

using common::Json;
using common::JsonReadError;
using common::ObjectReader;
using common::OrderedJson;

// A new category needs a row here and a larger array size; the message in read_category repeats
// the names by hand and must follow.
constexpr std::array<std::pair<FileCategory, std::string_view>, 6> category_names{{
    {FileCategory::java, "java"},
    {FileCategory::minecraft, "minecraft"},
    {FileCategory::loader, "loader"},
    {FileCategory::mod, "mod"},
    {FileCategory::config, "config"},
    {FileCategory::user_data, "user_data"},
}};

std::vector<std::string> read_strings(const Json& value) { return common::read_list(value, common::read_string); }

Entry read_entry(const Json& value) {
  const ObjectReader object(value, "an entry object");
  return Entry{.sha256 = object.required("sha256", common::read_string),
               .category = object.required("category", read_category)};
}

std::map<std::string, Entry, std::less<>> read_files(const Json& value) {
  return common::read_map(value, "a map", read_entry);
}

OptionalMod read_optional_mod(const Json& value) {
  const ObjectReader object(value, "an optional mod object");
  return OptionalMod{.path = object.required("path", common::read_string),
                     .info = object.required("info", read_optional_info)};
}

LaunchInfo read_launch(const Json& value) {
  const ObjectReader object(value, "a launch object");
  return LaunchInfo{.version_id = object.required("version_id", common::read_string),
                    .java = object.required("java", common::read_string)};
}

// Every removal and every child process works from the root: a relative one would name a
// folder of the working folder, or an option.
std::filesystem::path read_root(const Json& value) {
  std::filesystem::path root = common::read_string(value);
  // Absolute is judged by the rules of the running system: on Linux "/games" passes and "games"
  // throws.
  if (!root.is_absolute()) throw JsonReadError("invalid value: " + common::describe_json(value) + ", expected an absolute path");
  return root;
}

// Duplicates collapse and the order of the file is lost: ["b", "a", "b"] becomes {a, b} and is
// saved as ["a", "b"].
std::set<std::string> read_string_set(const Json& value) {
  auto list = read_strings(value);
  return {std::make_move_iterator(list.begin()), std::make_move_iterator(list.end())};
}

// An absent value becomes an explicit null, so the key is still written.
template <class T>
OrderedJson or_null(const std::optional<T>& value) {
  return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

}  // namespace

std::string_view category_name(FileCategory category) noexcept {
  for (const auto& [value, name] : category_names)
    if (value == category) return name;
  // Reached only by a value cast from outside the enum. The empty name matches no row, so
  // read_category would refuse it.
  return {};
}

std::optional<FileCategory> category_from_name(std::string_view name) noexcept {
  for (const auto& [value, known] : category_names)
    if (known == name) return value;
  return std::nullopt;
}

FileCategory read_category(const Json& value) {
  const std::string name = common::read_string(value);
  if (auto category = category_from_name(name)) return *category;
  throw JsonReadError("unknown variant " + common::describe_json(value) +
                      ", expected one of `java`, `minecraft`, `loader`, `mod`, `config`, `user_data`");
}

// `root` must already be absolute. It is not tested here, but read_root refuses a saved record
// whose root is relative.
InstallRecord new_install_record(std::filesystem::path root) {
  InstallRecord record;
  record.root = std::move(root);
  return record;
}

OptionalInfo read_optional_info(const Json& value) {
  const ObjectReader object(value, "an optional mod description object");
  OptionalInfo info{.id = object.required("id", common::read_string), .extra = {}};
  for (const auto& [key, member] : value.items())
    if (key != "id") info.extra.emplace(key, member);
  return info;
}

// `root` and `files` must be present, while the other members may be missing. An object with root
// "/games" and an empty `files` object reads as a record equal to a new one for that root.
InstallRecord read_install_record(const Json& value) {
  const ObjectReader object(value, "an install record object");
  InstallRecord record;
  record.root = object.required("root", read_root);
  record.modpack_version = object.optional("modpack_version", common::read_string);
  record.files = object.required("files", read_files);
  record.owned_dirs = object.defaulted("owned_dirs", read_strings, std::vector<std::string>{});
  record.launch = object.optional("launch", read_launch);
  // A list keeps the order of the file, which is the manifest order the record promises;
  // `disabled` is a set because only membership matters there.
  record.optional = object.defaulted("optional", [](const Json& v) { return common::read_list(v, read_optional_mod); },
                                     std::vector<OptionalMod>{});
  record.disabled = object.defaulted("disabled", read_string_set, std::set<std::string>{});
  return record;
}

OrderedJson to_json(const OptionalInfo& info) {
  OrderedJson object = OrderedJson::object();
  // Assigned before the loop because an ordered object keeps insertion order, which puts `id`
  // first whatever the other names are.
  object["id"] = info.id;
  // A sorted Json converts member by member in its (name) order, nested objects included.
  for (const auto& [key, member] : info.extra) object[key] = OrderedJson(member);
  return object;
}

OrderedJson to_json(const InstallRecord& record) {
  OrderedJson files = OrderedJson::object();
  // The map iterates in byte order of its keys, so equal records give the same text whatever order
  // their files were added in.
  for (const auto& [path, entry] : record.files)
    files[path] = OrderedJson{{"sha256", entry.sha256}, {"category", std::string(category_name(entry.category))}};

  OrderedJson optional = OrderedJson::array();
  for (const auto& mod : record.optional) optional.push_back(OrderedJson{{"path", mod.path}, {"info", to_json(mod.info)}});

  // Stays null when there is no launch information, so the key is present either way.
  OrderedJson launch = nullptr;
  if (record.launch) launch = OrderedJson{{"version_id", record.launch->version_id}, {"java", record.launch->java}};

  OrderedJson object = OrderedJson::object();
  // The bytes go in unchecked; install_record_text makes sure they are valid UTF-8 before it calls
  // this.
  object["root"] = record.root.string();
  object["modpack_version"] = or_null(record.modpack_version);
  // The finished parts are moved in, since `files` can hold thousands of entries and a copy would
  // double them for nothing.
  object["files"] = std::move(files);
  object["owned_dirs"] = record.owned_dirs;
  object["launch"] = std::move(launch);
  object["optional"] = std::move(optional);
  object["disabled"] = record.disabled;
  return object;
}

}  // namespace orvane::install_record
