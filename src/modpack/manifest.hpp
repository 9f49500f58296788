#pragma once
// The modpack manifest (the verified payload of the hub's signed envelope) and the hub's
// list of pack versions. The manifest is only read, never written; its path and address
// checks are `validate_manifest`'s (manifest_checks.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"
#include "install_record/install_record.hpp"
#include "modpack/optimizer_rule.hpp"

namespace orvane::modpack {

struct RemoteFile {
  std::string path;  // relative to the installation folder, '/' separators
  std::string url;
  std::uint64_t size = 0;
  std::string sha256;  // hex, letter case as the hub wrote it
  install_record::FileCategory category = install_record::FileCategory::mod;
  std::optional<install_record::OptionalInfo> optional;  // only for an optional mod

  friend bool operator==(const RemoteFile&, const RemoteFile&) = default;
};

struct Manifest {
  std::string version;
  std::string minecraft;  // the Minecraft version id to install
  std::string neoforge;   // the loader's profile id is "neoforge-{neoforge}"
  std::optional<std::string> neoforge_installer_sha256;
  std::uint64_t min_ram_mb = 0;
  std::vector<RemoteFile> files;  // in manifest order
  std::vector<OptimizerRule> optimizer_rules;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

struct VersionInfo {
  std::string version;
  std::string date;   // shown unchanged
  std::string notes;  // empty when the hub gave none

  friend bool operator==(const VersionInfo&, const VersionInfo&) = default;
};

// One JSON object, nothing after it. Unknown members are ignored at every level; a repeated
// member, a missing required member, a wrong type, an integer out of range, a category other
// than the six exact names or a rule that does not read make it invalid. Fails with the
// reader's description.
[[nodiscard]] common::Expected<Manifest, std::string> read_manifest(std::string_view text);

// One JSON array of version objects, kept in the hub's order (newest first).
[[nodiscard]] common::Expected<std::vector<VersionInfo>, std::string> read_versions_list(std::string_view text);

// [{"version":..,"date":..,"notes":..},...], compact, `notes` always present.
[[nodiscard]] std::string write_versions_list(const std::vector<VersionInfo>& versions);

// The record's optional mods: one per entry with an `optional` object, in manifest order.
[[nodiscard]] std::vector<install_record::OptionalMod> collect_optional_mods(const std::vector<RemoteFile>& files);

}  // namespace orvane::modpack
