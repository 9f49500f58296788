#pragma once
// The work files that exports killed midway leave in their folder: the zip writer builds
// "orvane-journaux-{seconds}.zip" as "orvane-journaux-{seconds}.zip.XXXXXX" (six letters or
// digits) and renames it only once complete, so a killed export leaves that file behind.
//
// An export holds its folder in use (a shared lock on the folder) while it writes there; a
// sweep removes the work files only when it can hold the folder alone, so it never removes
// the work file of an export running in another launcher.

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/files_below.hpp"

namespace orvane::support {

// Whether `name` is the work file of a support archive.
[[nodiscard]] bool is_archive_work_file(std::string_view name);

// Removes the work files of `folder`: regular files only, never a link. Does nothing when
// the folder cannot be opened or locked (another export holds it); a file that cannot be
// removed is left.
void sweep_archive_work_files(const std::filesystem::path& folder);

// The folder held in use by an export while it writes there; released when it goes. None
// when the folder cannot be opened; the export goes on without it, and without the lock when
// another program keeps the folder locked.
[[nodiscard]] std::optional<common::FolderHandle> hold_export_folder(const std::filesystem::path& folder);

}  // namespace orvane::support
