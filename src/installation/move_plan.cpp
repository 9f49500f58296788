/*
 * Works out where an installation would move and what that costs, reading the disk without writing
 * to it. plan_move turns the picked folder into a target, refuses overlaps and occupied targets,
 * then compares volumes and measures the tree if a copy is needed. The overlap tests work on path
 * text alone, while emptiness and size come from directory listings.
 */
#include "installation/move_plan.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "installation/folder_argument.hpp"
#include "installation/install_run.hpp"

namespace orvane::installation {
namespace fs = std::filesystem;
using common::fail;
using common::fail_message;

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// Byte for byte, as Linux file systems compare names: Game and game are two folders.
std::string normalize_for_compare(const fs::path& path) {
  // "/games/./Pack/" becomes "/games/Pack"; the length test in the loop keeps "/" from becoming
  // empty.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.ends_with('/')) text.pop_back();
  return text;
}

}  // namespace

bool path_starts_with(const fs::path& a, const fs::path& b) {
  const std::string inner = normalize_for_compare(a);
  const std::string outer = normalize_for_compare(b);
  if (inner == outer) return true;
  // The root already ends with a separator, and "//" would match no normalized path.
  const std::string prefix = outer.ends_with('/') ? outer : outer + "/";
  return inner.starts_with(prefix);
}

bool is_dir_empty(const fs::path& folder) {
  Dir dir(::opendir(folder.c_str()));
  // A folder that cannot be listed counts as occupied, so plan_move does not choose it as the
  // target itself.
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") return false;
  }
  return true;
}

// Sums the same st_size values that copy_tree adds to its counter, so on an unchanged tree the
// progress ends exactly at this total.
common::Result<std::uint64_t> tree_size(const fs::path& folder) {
  Dir dir(::opendir(folder.c_str()));
  if (!dir) return fail(common::io_error({errno, std::generic_category()}, folder));
  std::uint64_t total = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return fail(common::io_error({errno, std::generic_category()}, folder));
      return total;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const fs::path path = folder / name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return fail(common::io_error({errno, std::generic_category()}, path));
    if (S_ISDIR(info.st_mode)) {
      auto inner = tree_size(path);
      if (!inner) return inner;
      total += *inner;
    } else if (S_ISREG(info.st_mode)) {
      total += static_cast<std::uint64_t>(info.st_size);
    }
  }
}

common::Result<MovePlan> plan_move(const fs::path& current, const fs::path& picked, const platform::Volumes& volumes) {
  struct stat info {};
  if (::stat((current / install_marker_name).c_str(), &info) != 0)
    return fail_message("ce dossier n'a pas été créé par le launcher : déplacez-le à la main, ou réinstallez");
  if (!picked.is_absolute()) return fail_message(not_absolute_text);

  MovePlan plan;
  plan.target = picked.lexically_normal();
  // A trailing separator shows up as an empty file name: "/games/" becomes "/games", while "/" is
  // left as it is.
  if (plan.target.has_relative_path() && plan.target.filename().empty()) plan.target = plan.target.parent_path();
  std::error_code error;
  if (fs::exists(plan.target, error) && !is_dir_empty(plan.target)) plan.target /= "Orvane Valtrek";
  // Tested after the subfolder is added. For an installation at "/games/Orvane Valtrek", picking
  // "/games" gives the installation itself and is refused here; for one at "/games/Orvane
  // Valtrek/pack" the same pick gives a folder holding it, refused by the next test.
  if (path_starts_with(plan.target, current))
    return fail_message("le nouveau dossier ne peut pas être dans l'installation actuelle");
  if (path_starts_with(current, plan.target))
    return fail_message("l'installation actuelle se trouve déjà dans ce dossier");
  if (fs::exists(plan.target, error) && !is_dir_empty(plan.target))
    return fail_message("le dossier " + common::utf8_lossy(plan.target.string()) + " existe déjà et n'est pas vide");

  const auto from = volumes.volume_of(current);
  // An unknown volume for the current folder counts as a different one, which leads to a copy.
  plan.same_disk = from && from == volumes.volume_of(plan.target);
  if (!plan.same_disk) {
    auto size = tree_size(current);
    if (!size) return fail(std::move(size).error());
    plan.needed = *size;
  }
  plan.free = volumes.free_bytes(plan.target);
  return plan;
}

}  // namespace orvane::installation
