/*
 * Recognises and deletes unfinished archive files, and keeps clear of running exports through
 * flock on the folder itself. Exports take the shared lock, so they do not exclude each other, and
 * the sweep needs the exclusive one. An export must therefore sweep before it holds the folder,
 * since its own shared lock would turn the sweep away.
 */
#include "support/archive_leftovers.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace orvane::support {
namespace {

constexpr std::string_view archive_prefix = "orvane-journaux-";
constexpr std::string_view archive_suffix = ".zip.";
constexpr std::size_t work_file_random = 6;

// ASCII only, whatever the locale the toolkit set.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter_or_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// For example, "orvane-journaux-1700000000.zip.aB3dE9" splits into 1700000000 and aB3dE9 and
// matches; the finished "orvane-journaux-1700000000.zip" has no dot after "zip" and does not.
bool is_archive_work_file(std::string_view name) {
  if (!name.starts_with(archive_prefix)) return false;
  name.remove_prefix(archive_prefix.size());
  const std::size_t suffix = name.find(archive_suffix);
  if (suffix == std::string_view::npos) return false;
  const std::string_view seconds = name.substr(0, suffix);
  const std::string_view random = name.substr(suffix + archive_suffix.size());
  return !seconds.empty() && std::ranges::all_of(seconds, is_digit) && random.size() == work_file_random &&
         std::ranges::all_of(random, is_letter_or_digit);
}

void sweep_archive_work_files(const std::filesystem::path& folder) {
  auto opened = common::open_folder(folder);
  if (!opened || ::flock(opened->fd(), LOCK_EX | LOCK_NB) != 0) return;
  const auto names = common::folder_names(*opened);
  if (!names) return;
  for (const auto& name : *names) {
    struct stat info {};
    if (!is_archive_work_file(name)) continue;
    // The file is looked up relative to the locked descriptor, so the check and the removal stay
    // in the locked folder even if its path is renamed meanwhile.
    if (::fstatat(opened->fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    (void)::unlinkat(opened->fd(), name.c_str(), 0);
  }
}

std::optional<common::FolderHandle> hold_export_folder(const std::filesystem::path& folder) {
  auto opened = common::open_folder(folder);
  if (!opened) return std::nullopt;
  // Not waited for: a lock that someone else keeps must not hold the export.
  (void)::flock(opened->fd(), LOCK_SH | LOCK_NB);
  return std::move(*opened);
}

}  // namespace orvane::support
