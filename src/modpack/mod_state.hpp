#pragma once
// Switching an optional mod on and off on disk: a disabled mod lies beside its plain name as
// "{name}.disabled". The record's `disabled` set follows the files; neither operation saves
// the record.

#include <filesystem>
#include <string_view>

#include "common/command_error.hpp"
#include "install_record/install_record.hpp"

namespace orvane::modpack {

// The disabled copy of a file: its full path with ".disabled" appended.
[[nodiscard]] std::filesystem::path disabled_path(const std::filesystem::path& file);

// Enabling renames the disabled copy to the plain name (or deletes it when the plain name
// exists) and removes `path` from `disabled`; disabling renames the plain name to the
// disabled copy (deleting an older copy first) and adds `path`. A missing file changes
// nothing on disk. A path refused by `safe_join` is the io error "chemin refusé"; a failed
// rename or delete is its io error, and `disabled` is then unchanged.
[[nodiscard]] common::Status apply_mod_state(install_record::InstallRecord& record, std::string_view path,
                                             bool enabled);

// After `optional` was replaced by the new manifest's optional mods: a disabled path that is
// no longer optional gets its plain file back (or loses its disabled copy when the plain
// file exists) and leaves `disabled`; every path still disabled is disabled again on disk,
// so that a file this run downloaded becomes its disabled copy.
[[nodiscard]] common::Status reconcile_disabled_mods(install_record::InstallRecord& record);

}  // namespace orvane::modpack
