#pragma once
// The mods-folder scan: the jars of the installation's "mods" folder compared with the
// install record. It changes nothing, on disk or in the record.

#include <string>
#include <vector>

#include "common/command_error.hpp"
#include "install_record/install_record.hpp"

namespace orvane::installation {

struct ModDigest {
  std::string name;    // the file name as found on disk
  std::string sha256;  // lowercase hex

  friend bool operator==(const ModDigest&, const ModDigest&) = default;
};

// What the launch sends to the hub for attestation.
struct IntegrityReport {
  std::string pack;  // the record's modpack_version, empty when none
  std::vector<ModDigest> mods;

  friend bool operator==(const IntegrityReport&, const IntegrityReport&) = default;
};

struct ModsScan {
  std::vector<std::string> added;  // jars the record does not list as a mod
  // The same jars by the names the folder gives, bytes not valid UTF-8 included: the names
  // to act on them by (`added` replaces such bytes by U+FFFD).
  std::vector<std::string> added_on_disk;
  std::vector<std::string> altered;  // recorded mods whose content changed
  IntegrityReport report;
};

// Lists root/mods one level deep. Regular files whose lowercased name ends in ".jar" are
// hashed and looked up as "mods/{name}" (exact key): no entry or another category is added,
// a digest differing ignoring case is altered. A symbolic link named *.jar that leads to a
// regular file is hashed through the link and always counts as added, since the game loads
// it; other links, folders, FIFOs, sockets and devices are skipped without being opened. All
// lists come out in byte order. A missing folder is "dossier mods introuvable, relancez
// l'installation"; another listing failure the io error; a jar that cannot be opened or read
// "lecture impossible : mods/{name}".
[[nodiscard]] common::Result<ModsScan> scan_mods_integrity(const install_record::InstallRecord& record);

// {"pack":..,"mods":[{"name":..,"sha256":..},..]}, compact.
[[nodiscard]] std::string integrity_report_to_json(const IntegrityReport& report);

}  // namespace orvane::installation
