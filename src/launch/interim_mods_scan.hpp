#pragma once
// A stand-in for the modpack installation's mods-folder scan, so that the launch runs end to
// end before that scan is wired in its place: it lists the jars of the root's "mods" folder,
// hashes them with SHA-256 on up to 16 threads, and compares them with the record's entries
// "mods/{name}".

#include "common/command_error.hpp"
#include "install_record/install_record.hpp"
#include "launch/mods_gate.hpp"

namespace orvane::launch {

// Fails with "dossier mods introuvable, relancez l'installation" when the folder is missing,
// and with the io error when it or a jar cannot be read.
[[nodiscard]] common::Result<ModsScan> interim_scan_mods_integrity(const install_record::InstallRecord& record);

}  // namespace orvane::launch
