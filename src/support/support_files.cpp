/*
 * Selects an installation's logs by name, file type and age, and returns them as entries ready to
 * be packed. The root is opened once, and everything below it is reached through open folder
 * handles rather than by walking paths again. A folder or file that cannot be opened or examined
 * adds nothing, so the caller gets a shorter list, possibly empty, and never an error.
 */
#include "support/support_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "common/utf8.hpp"

namespace orvane::support {
namespace {

namespace fs = std::filesystem;
using Folder = std::shared_ptr<const common::FolderHandle>;

constexpr std::size_t most_files = 3;
constexpr auto recent = std::chrono::hours(24 * 7);

// The last-write time of `name` in `folder` when it is a regular file itself.
std::optional<fs::file_time_type> regular_file_time(const common::FolderHandle& folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  // Keeps the nanoseconds, so that files written within the same second still sort by age.
  const auto since_epoch = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  // File times count from the Unix epoch, which the file clock need not share; converted, they
  // compare directly with `cutoff`.
  return std::chrono::file_clock::from_sys(std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch)));
}

std::string text_of(const std::string& name) {
  std::string text;
  common::append_utf8_lossy(text, name);
  return text;
}

// A null folder passes through as null, so callers need a single test for a missing folder.
Folder open_below(const Folder& folder, const std::string& name) {
  if (!folder) return nullptr;
  auto opened = common::open_folder_below(*folder, name);
  if (!opened) return nullptr;
  return std::make_shared<const common::FolderHandle>(std::move(*opened));
}

}  // namespace

std::vector<SupportFile> collect_support_files(const common::FolderHandle& folder, fs::file_time_type cutoff,
                                               const NameTest& name_test) {
  std::vector<SupportFile> found;
  const auto names = common::folder_names(folder);
  if (!names) return found;
  for (const auto& name : *names) {
    if (!name_test(text_of(name))) continue;
    const auto written = regular_file_time(folder, name);
    if (!written || *written < cutoff) continue;
    // Keeps the name's raw bytes, not the repaired text, since reopening the file needs the exact
    // name.
    found.push_back({*written, name});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const SupportFile& a, const SupportFile& b) { return a.written > b.written; });
  // Cut only after the sort, so the newest stay: of reports aged 1, 2, 3, 4 and 9 days, the cutoff
  // drops the last and this drops the 4-day one.
  if (found.size() > most_files) found.resize(most_files);
  return found;
}

std::vector<SupportEntry> support_entries(const fs::path& root, fs::file_time_type now) {
  std::vector<SupportEntry> entries;
  auto opened_root = common::open_folder(root);
  if (!opened_root) return entries;
  const Folder installation = std::make_shared<const common::FolderHandle>(std::move(*opened_root));
  const auto cutoff = now - recent;
  // Each entry shares ownership of its folder, which keeps the handle open after this function
  // returns.
  const auto add = [&](const Folder& folder, const std::string& prefix, const std::string& name) {
    const fs::path path = prefix.empty() ? root / name : root / prefix / name;
    entries.push_back({prefix.empty() ? text_of(name) : prefix + "/" + text_of(name), folder, name, path});
  };

  // These two are taken whatever their age; the cutoff applies only to the files below.
  if (const Folder logs = open_below(installation, "logs"))
    for (const char* log : {"latest.log", "debug.log"})
      if (regular_file_time(*logs, log)) add(logs, "logs", log);
  if (const Folder reports = open_below(installation, "crash-reports"))
    for (const auto& file :
         collect_support_files(*reports, cutoff, [](std::string_view name) { return name.ends_with(".txt"); }))
      add(reports, "crash-reports", file.name);
  for (const auto& file : collect_support_files(*installation, cutoff, [](std::string_view name) {
         return name.starts_with("hs_err_pid") && name.ends_with(".log");
       }))
    add(installation, "", file.name);
  return entries;
}

}  // namespace orvane::support
