#pragma once
// The mods check of a launch: what the mods-folder scan found, and the message that refuses
// a launch while jars were altered or added.

#include <optional>
#include <string>
#include <vector>

#include "common/command_error.hpp"
#include "install_record/install_record.hpp"

namespace orvane::launch {

// The result of scanning the mods folder against the install record.
struct ModsScan {
  std::vector<std::string> altered;  // jars the record lists with another SHA-256, ascending
  std::vector<std::string> added;    // jars the record does not list, ascending
  std::string report_json;           // the integrity report {pack, mods} as compact JSON
};

// "Lancement bloqué : le dossier mods a été modifié." followed by the altered part, then the
// added part, each only when its list is not empty; none when both are empty.
[[nodiscard]] std::optional<std::string> mods_modified_message(const ModsScan& scan);

// The installation's mods-folder scan, with its integrity report written for the hub.
[[nodiscard]] common::Result<ModsScan> scan_mods_folder(const install_record::InstallRecord& record);

}  // namespace orvane::launch
