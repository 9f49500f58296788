/*
 * Keeps the files of optional mods in step with the record's `disabled` set. `apply_mod_state`
 * switches one mod, changing the disk first and the set only on success. `reconcile_disabled_mods`
 * first releases paths that are no longer optional, then runs `apply_mod_state` over the rest.
 * Where a plain file and a disabled copy both exist, the plain one is kept.
 */
#include "modpack/mod_state.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/files.hpp"
#include "install_record/install_paths.hpp"

namespace orvane::modpack {
namespace fs = std::filesystem;
using common::Status;

namespace {

// Whether the path names something, links followed.
bool present(const fs::path& path) {
  std::error_code error;
  // The overload taking an error code does not throw on a failed lookup; the path then counts as
  // absent.
  return fs::exists(path, error);
}

Status remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return common::fail(common::io_error(common::last_system_error(), path));
  return {};
}

Status rename_file(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return common::fail(common::io_error(common::last_system_error(), from));
  return {};
}

// Makes `plain` the one file of the pair: the disabled copy is deleted when the plain file
// exists, else renamed to it.
Status restore_plain(const fs::path& plain) {
  const fs::path disabled = disabled_path(plain);
  if (!present(disabled)) return {};
  return present(plain) ? remove_file(disabled) : rename_file(disabled, plain);
}

}  // namespace

fs::path disabled_path(const fs::path& file) {
  fs::path disabled = file;
  // Appends to the name itself: "mods/a.jar" becomes "mods/a.jar.disabled", where `/=` would name
  // a file inside it.
  disabled += ".disabled";
  return disabled;
}

Status apply_mod_state(install_record::InstallRecord& record, std::string_view path, bool enabled) {
  const auto plain = install_record::safe_join(record.root, path);
  if (!plain) return common::fail(common::CommandError::io("chemin refusé"));
  if (enabled) {
    if (auto restored = restore_plain(*plain); !restored) return restored;
    record.disabled.erase(std::string(path));
    return {};
  }
  if (present(*plain)) {
    const fs::path disabled = disabled_path(*plain);
    if (present(disabled)) {
      if (auto removed = remove_file(disabled); !removed) return removed;
    }
    if (auto renamed = rename_file(*plain, disabled); !renamed) return renamed;
  }
  // Recorded even when no plain file was found, so a later reconcile disables the file once it has
  // been downloaded.
  record.disabled.insert(std::string(path));
  return {};
}

Status reconcile_disabled_mods(install_record::InstallRecord& record) {
  // Collected first, because erasing from `disabled` inside the loop would invalidate its
  // iterator.
  std::vector<std::string> stale;
  for (const auto& path : record.disabled) {
    const bool optional = std::ranges::any_of(record.optional, [&](const auto& mod) { return mod.path == path; });
    if (!optional) stale.push_back(path);
  }
  for (const auto& path : stale) {
    // A path `safe_join` refuses is left alone on disk but still leaves the set.
    if (const auto plain = install_record::safe_join(record.root, path)) {
      if (auto restored = restore_plain(*plain); !restored) return restored;
    }
    record.disabled.erase(path);
  }
  // A copy, since `apply_mod_state` modifies `disabled` while these paths are walked. A failure
  // stops the loop with earlier mods already switched; running it again is harmless for them, as
  // their plain file is gone.
  const std::vector<std::string> still(record.disabled.begin(), record.disabled.end());
  for (const auto& path : still) {
    if (auto applied = apply_mod_state(record, path, false); !applied) return applied;
  }
  return {};
}

}  // namespace orvane::modpack
