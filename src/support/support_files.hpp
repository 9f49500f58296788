#pragma once
// Which files of the installation a support archive takes, in the archive's order: the two
// current logs, then up to three crash reports and up to three fatal-error logs of the Java
// virtual machine written within the last 7 days, newest first.
//
// Every folder below the installation is opened from the installation's own, following no
// link, and only regular files are taken: a link in a folder's or a file's place is left
// out, so that the archive never packs a file outside the installation.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/files_below.hpp"

namespace orvane::support {

// A file to pack: its name in the archive ("/" between folder and file), the open folder
// that holds it and its name there, and its path for the errors.
struct SupportEntry {
  std::string name;
  std::shared_ptr<const common::FolderHandle> folder;
  std::string file;
  std::filesystem::path path;
};

struct SupportFile {
  std::filesystem::file_time_type written;
  std::string name;  // in its folder
};

using NameTest = std::function<bool(std::string_view file_name)>;

// At most three regular files lying directly in `folder` whose name (invalid UTF-8 replaced,
// compared byte for byte) passes `name_test` and whose last-write time is at or after
// `cutoff`, newest first; of equal times the one listed first comes first. Empty when the
// folder cannot be listed; an entry that cannot be read is skipped.
[[nodiscard]] std::vector<SupportFile> collect_support_files(const common::FolderHandle& folder,
                                                             std::filesystem::file_time_type cutoff,
                                                             const NameTest& name_test);

// The entries of the installation at `root`, in the archive's order, for a clock that reads
// `now`: "logs/latest.log", "logs/debug.log", "crash-reports/{name}" (names ending in
// ".txt") and "{name}" (names "hs_err_pid*.log" in the root), the last two within 7 days
// of `now`. Links on the way to `root` and in its place are followed.
[[nodiscard]] std::vector<SupportEntry> support_entries(const std::filesystem::path& root,
                                                        std::filesystem::file_time_type now);

}  // namespace orvane::support
