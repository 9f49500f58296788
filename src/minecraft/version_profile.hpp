#pragma once
// A version profile as the game launch reads it: versions/{id}/{id}.json below the
// installation folder, either the loader's profile or the vanilla version file it extends.
// Only what the launch uses is read; the launch combines the two profiles itself.
//
// Reading rules: required members must be present with their type; optional members read as
// none when absent or null; members with a default take it only when absent (null is then
// invalid); a member given twice makes the profile invalid; other members are ignored.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_error.hpp"
#include "common/json_read.hpp"

namespace orvane::minecraft {

struct ProfileAssetIndex {
  std::string id;
};

struct Arguments {
  std::vector<common::Json> game;  // default: empty
  std::vector<common::Json> jvm;   // default: empty
};

struct Lib {
  std::string name;                 // group:artifact:version
  std::optional<std::string> path;  // downloads.artifact.path: the jar below "libraries"
  std::optional<std::vector<common::Json>> rules;
};

struct Version {
  std::optional<std::string> inherits_from;
  std::optional<std::string> main_class;
  std::optional<ProfileAssetIndex> asset_index;
  std::optional<Arguments> arguments;
  std::vector<Lib> libraries;  // default: empty
  // `javaVersion.majorVersion` of the vanilla version file: the Java release the game's
  // runtime provides. Read leniently (none when absent or not an unsigned integer), since
  // only the choice of JVM flags depends on it.
  std::optional<std::uint32_t> java_major;
};

// The profile's file below `root`. The id becomes one folder name and one file name, so an
// id that is not a plain name (`is_plain_name`: empty, "." or "..", or holding '/', '\',
// ':' or a control character) is refused before any file is touched, with the io error
// "Invalid argument: {id}".
[[nodiscard]] common::Result<std::filesystem::path> version_profile_path(const std::filesystem::path& root,
                                                                         std::string_view id);

// Reads a profile document; the JSON reader's error text when it does not read.
[[nodiscard]] common::Expected<Version, std::string> read_version_profile_text(std::string_view text);

// Reads the profile of `id` below `root`: the io error when the id is refused (above) or the
// file cannot be read (`read_regular_file`: anything but a regular file of at most 16 MiB is
// refused without waiting), the json error when its content does not read.
[[nodiscard]] common::Result<Version> read_version_profile(const std::filesystem::path& root, std::string_view id);

}  // namespace orvane::minecraft
