#pragma once
// The install record: the launcher's memory of the one game installation it manages, kept
// in "install.json" in the data folder. It is never cached: each operation loads the whole
// file, works on its own copy and saves the whole copy back; the last save wins.
//
// Keys of `files` and entries of `owned_dirs` use '/' separators; they are changed only
// through the path operations of install_paths.hpp, which keep that spelling.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.hpp"

namespace orvane::install_record {

// What kind of file an entry is; decides what update, repair and uninstall do with it.
enum class FileCategory { java, minecraft, loader, mod, config, user_data };

// "java", "minecraft", "loader", "mod", "config", "user_data".
[[nodiscard]] std::string_view category_name(FileCategory category) noexcept;
// The category of exactly one of the six lowercase names; none for any other text.
[[nodiscard]] std::optional<FileCategory> category_from_name(std::string_view name) noexcept;
// Reads a category string; throws JsonReadError for anything else, letter case included.
[[nodiscard]] FileCategory read_category(const common::Json& value);

struct Entry {
  // SHA-256 of the content, 64 lowercase hex digits; empty for the files the installation
  // writes itself (the marker, "launcher_profiles.json").
  std::string sha256;
  FileCategory category = FileCategory::mod;

  friend bool operator==(const Entry&, const Entry&) = default;
};

// The descriptive object of an optional mod, shared with the manifest: a string `id` and any
// other members, kept unchanged and ordered by name (nested objects too).
struct OptionalInfo {
  std::string id;
  std::map<std::string, common::Json> extra;

  friend bool operator==(const OptionalInfo&, const OptionalInfo&) = default;
};

struct OptionalMod {
  std::string path;  // as in `files`
  OptionalInfo info;

  friend bool operator==(const OptionalMod&, const OptionalMod&) = default;
};

struct LaunchInfo {
  std::string version_id;  // "neoforge-{version}"
  // The Java executable relative to `root` with '/' separators when it lies below it,
  // otherwise the full path. Plain text: users join it to `root`.
  std::string java;

  friend bool operator==(const LaunchInfo&, const LaunchInfo&) = default;
};

struct InstallRecord {
  std::filesystem::path root;  // absolute: a record whose root is not does not read
  std::optional<std::string> modpack_version;
  // Relative path ('/' separators, no leading one) -> entry, in byte order of the keys.
  std::map<std::string, Entry, std::less<>> files;
  // Relative folders removed whole by the uninstall, in order of first addition, each once.
  std::vector<std::string> owned_dirs;
  std::optional<LaunchInfo> launch;
  std::vector<OptionalMod> optional;  // in manifest order
  std::set<std::string> disabled;     // paths of `optional` switched off by the player

  friend bool operator==(const InstallRecord&, const InstallRecord&) = default;
};

// The record of a new installation: only `root`, everything else empty or none.
[[nodiscard]] InstallRecord new_install_record(std::filesystem::path root);

// Readers of the record's parts; they throw JsonReadError on any violation.
[[nodiscard]] OptionalInfo read_optional_info(const common::Json& value);
[[nodiscard]] InstallRecord read_install_record(const common::Json& value);

// Writers in declaration order; the optional info with `id` first, then its other members
// by name.
[[nodiscard]] common::OrderedJson to_json(const OptionalInfo& info);
[[nodiscard]] common::OrderedJson to_json(const InstallRecord& record);

}  // namespace orvane::install_record
