/*
 * Turns each JSON document into plain records through small readers, one per object shape, passed
 * to one another as arguments of `required`, `optional`, `read_list` and `read_map`. A reader
 * reports a bad member by throwing, and the public functions run the readers inside
 * `read_document`, which gives the `ReadResult`. Names, paths and hashes are taken as text without
 * judging them; the code that builds paths has to check them.
 */
#include "minecraft/metadata.hpp"

#include "common/json_read.hpp"

namespace orvane::minecraft {
namespace {

using common::Json;
using common::JsonReadError;
using common::ObjectReader;
using common::read_bool;
using common::read_list;
using common::read_map;
using common::read_string;

VersionRef read_version_ref(const Json& value) {
  const ObjectReader object(value, "a version entry");
  return {.id = object.required("id", read_string), .url = object.required("url", read_string)};
}

AssetIndexRef read_asset_index_ref(const Json& value) {
  const ObjectReader object(value, "an asset index reference");
  return {.id = object.required("id", read_string),
          .sha1 = object.required("sha1", read_string),
          .url = object.required("url", read_string)};
}

// A download without `sha1` or `url` fails the whole document, even for a library that the rules
// would leave out.
Artifact read_artifact(const Json& value) {
  const ObjectReader object(value, "a download");
  return {.sha1 = object.required("sha1", read_string),
          .url = object.required("url", read_string),
          .path = object.optional("path", read_string)};
}

Artifact read_client(const Json& value) {
  return ObjectReader(value, "the downloads").required("client", read_artifact);
}

std::string read_java_component(const Json& value) {
  return ObjectReader(value, "a Java version").required("component", read_string);
}

// The two limits are independent. An `os` object with neither still gives a `RuleOs`, and such a
// rule applies on every platform.
RuleOs read_rule_os(const Json& value) {
  const ObjectReader object(value, "a rule's os");
  return {.name = object.optional("name", read_string), .arch = object.optional("arch", read_string)};
}

// The action stays plain text, so an unknown word is no read error; `rules_allow` gives it its
// meaning.
Rule read_rule(const Json& value) {
  const ObjectReader object(value, "a rule");
  return {.action = object.required("action", read_string), .os = object.optional("os", read_rule_os)};
}

std::optional<Artifact> read_library_downloads(const Json& value) {
  return ObjectReader(value, "a library's downloads").optional("artifact", read_artifact);
}

Library read_library(const Json& value) {
  const ObjectReader object(value, "a library");
  Library library;
  // The reader itself returns an optional, so this call yields one optional inside another.
  // `value_or` flattens them: no `downloads` and `downloads` without `artifact` both end as none.
  library.artifact = object.optional("downloads", read_library_downloads).value_or(std::nullopt);
  // Stays optional so that absent rules and an empty list, which decide opposite ways, remain
  // distinct.
  library.rules = object.optional("rules", [](const Json& rules) { return read_list(rules, read_rule); });
  return library;
}

std::string read_object_hash(const Json& value) {
  return ObjectReader(value, "an asset object").required("hash", read_string);
}

RuntimeEntry read_runtime_entry(const Json& value) {
  const ObjectReader object(value, "a runtime entry");
  return {.manifest_url = object.required("manifest", [](const Json& manifest) {
    return ObjectReader(manifest, "a runtime manifest reference").required("url", read_string);
  })};
}

RuntimeFile read_runtime_file(const Json& value) {
  const ObjectReader object(value, "a runtime file");
  RuntimeFile file;
  file.type = object.required("type", read_string);
  // Stricter than for libraries: `downloads` may be absent, but once present it must hold `raw`,
  // or the manifest fails to read.
  file.raw = object.optional("downloads", [](const Json& downloads) {
    return ObjectReader(downloads, "a runtime file's downloads").required("raw", read_artifact);
  });
  file.executable = object.optional("executable", read_bool).value_or(false);
  file.target = object.optional("target", read_string);
  return file;
}

}  // namespace

// The maps compare with `std::less<>`, so the views are looked up without building strings. The
// pointer returned leads into this catalogue and is valid only while its maps and lists stay
// unchanged.
const RuntimeEntry* RuntimeCatalogue::find(std::string_view platform, std::string_view component) const {
  const auto components = platforms.find(platform);
  if (components == platforms.end()) return nullptr;
  const auto entries = components->second.find(component);
  if (entries == components->second.end() || entries->second.empty()) return nullptr;
  return &entries->second.front();
}

ReadResult<VersionManifest> read_version_manifest(std::string_view text) {
  return common::read_document(text, [](const Json& value) {
    const ObjectReader object(value, "a version list");
    return VersionManifest{.versions = object.required(
                               "versions", [](const Json& versions) { return read_list(versions, read_version_ref); })};
  });
}

// Members are read in the order written here, so when several are wrong the error is about the
// first of them.
ReadResult<VersionJson> read_version_json(std::string_view text) {
  return common::read_document(text, [](const Json& value) {
    const ObjectReader object(value, "a version file");
    return VersionJson{
        .id = object.required("id", read_string),
        .asset_index = object.required("assetIndex", read_asset_index_ref),
        .client = object.required("downloads", read_client),
        .java_component = object.required("javaVersion", read_java_component),
        .libraries = object.required("libraries", [](const Json& list) { return read_list(list, read_library); }),
    };
  });
}

ReadResult<AssetIndex> read_asset_index(std::string_view text) {
  return common::read_document(text, [](const Json& value) {
    const ObjectReader object(value, "an asset index");
    return object.required("objects", [](const Json& objects) {
      (void)ObjectReader(objects, "the asset objects");
      // Two names with the same hash put it in the list twice; repeats are not removed here.
      AssetIndex index;
      index.hashes.reserve(objects.size());
      for (const auto& [name, entry] : objects.items()) {
        // The name is at hand only in this loop, so it is added to the error here to tell which
        // entry was wrong.
        try {
          index.hashes.push_back(read_object_hash(entry));
        } catch (const JsonReadError& e) {
          throw e.within(name);
        }
      }
      return index;
    });
  });
}

// One level of reader per level of the document: platform, component, list of entries. All of it
// is read, so a malformed entry for another platform also fails the catalogue.
ReadResult<RuntimeCatalogue> read_runtime_catalogue(std::string_view text) {
  return common::read_document(text, [](const Json& value) {
    return RuntimeCatalogue{.platforms = read_map(value, "a runtime catalogue", [](const Json& platform) {
                              return read_map(platform, "a runtime platform", [](const Json& entries) {
                                return read_list(entries, read_runtime_entry);
                              });
                            })};
  });
}

// The map sorts the files by key, and `runtime_jobs` goes through them in that order.
ReadResult<RuntimeManifest> read_runtime_manifest(std::string_view text) {
  return common::read_document(text, [](const Json& value) {
    const ObjectReader object(value, "a runtime manifest");
    return RuntimeManifest{.files = object.required("files", [](const Json& files) {
      return read_map(files, "the runtime files", read_runtime_file);
    })};
  });
}

}  // namespace orvane::minecraft
