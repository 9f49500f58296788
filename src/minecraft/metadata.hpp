#pragma once
// The Mojang documents the installation reads: the version list, a version file, an asset
// index, the Java runtime catalogue and a runtime manifest. Each record names only what the
// installation uses; every other member is ignored. Required members must be present with
// their JSON type or the whole document fails to read; optional members read as none when
// absent or null; a member given twice makes the document invalid.
//
// Every reader takes the whole document and returns the record or the JSON reader's error
// text.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace orvane::minecraft {

template <class T>
using ReadResult = common::Expected<T, std::string>;

struct VersionRef {
  std::string id;
  std::string url;
};

struct VersionManifest {
  std::vector<VersionRef> versions;
};

struct AssetIndexRef {
  std::string id;
  std::string sha1;
  std::string url;
};

// A downloadable file; `path` only for library jars.
struct Artifact {
  std::string sha1;
  std::string url;
  std::optional<std::string> path;
};

struct RuleOs {
  std::optional<std::string> name;
  std::optional<std::string> arch;
};

struct Rule {
  std::string action;
  std::optional<RuleOs> os;
};

struct Library {
  // downloads.artifact, when both are given.
  std::optional<Artifact> artifact;
  // None when absent or null (wanted everywhere); an empty list is wanted nowhere.
  std::optional<std::vector<Rule>> rules;
};

struct VersionJson {
  std::string id;
  AssetIndexRef asset_index;
  Artifact client;
  std::string java_component;
  std::vector<Library> libraries;
};

struct AssetIndex {
  // The `hash` of every entry of `objects`; the names are not used.
  std::vector<std::string> hashes;
};

struct RuntimeEntry {
  std::string manifest_url;
};

// platform key -> component -> entries.
struct RuntimeCatalogue {
  std::map<std::string, std::map<std::string, std::vector<RuntimeEntry>, std::less<>>, std::less<>> platforms;

  // The first entry for the platform and component; null when either is missing or the
  // list is empty.
  [[nodiscard]] const RuntimeEntry* find(std::string_view platform, std::string_view component) const;
};

struct RuntimeFile {
  std::string type;  // "file", "directory", "link"; anything else is ignored
  std::optional<Artifact> raw;
  bool executable = false;
  std::optional<std::string> target;
};

struct RuntimeManifest {
  std::map<std::string, RuntimeFile, std::less<>> files;
};

[[nodiscard]] ReadResult<VersionManifest> read_version_manifest(std::string_view text);
[[nodiscard]] ReadResult<VersionJson> read_version_json(std::string_view text);
[[nodiscard]] ReadResult<AssetIndex> read_asset_index(std::string_view text);
[[nodiscard]] ReadResult<RuntimeCatalogue> read_runtime_catalogue(std::string_view text);
[[nodiscard]] ReadResult<RuntimeManifest> read_runtime_manifest(std::string_view text);

}  // namespace orvane::minecraft
