/*
 * Removes an installation from what its record lists, after checking that the root really carries
 * the launcher's marker. The command takes the operation lease, loads the record and calls
 * remove_installation, which opens the root once and gives that handle to Removal. Removal deletes
 * owned folders, then recorded files, then the folders these emptied, and the root last, gathering
 * counts and errors in one report. The record file is deleted if that report has no errors.
 */
#include "installation/uninstall.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "common/files.hpp"
#include "common/files_below.hpp"
#include "common/json_write.hpp"
#include "install_record/install_paths.hpp"
#include "install_record/record_store.hpp"
#include "installation/install_run.hpp"
#include "core/data_folder.hpp"
#include "core/operation_guard.hpp"

namespace orvane::installation {
namespace fs = std::filesystem;
using install_record::InstallRecord;

namespace {

// Counts path components: "mods/a/b" gives 3.
std::ptrdiff_t depth(const fs::path& path) { return std::distance(path.begin(), path.end()); }

// The root without "." parts or a trailing separator.
fs::path plain_root(const fs::path& root) {
  // "/games/./Pack/" becomes "/games/Pack". A trailing separator would make the system follow a
  // link in the last place, which the no-follow opening is meant to prevent. "/" stays "/" and is
  // refused by the caller.
  fs::path plain = root.lexically_normal();
  if (plain.has_relative_path() && plain.filename().empty()) plain = plain.parent_path();
  return plain;
}

// Must be called right after the failed system call, before another one can change errno.
std::error_code system_error() { return {errno, std::generic_category()}; }

// Gone, or not inside the installation because a link or a file stands on the way.
bool is_gone(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
         error == std::errc::too_many_symbolic_link_levels;
}

common::Unexpected<common::CommandError> refused(const fs::path& root) {
  return common::fail_message("le dossier " + common::utf8_lossy(root.string()) +
                              " n'est pas une installation du launcher : rien n'a été supprimé");
}

// Holds references to the record, the root and the folder handle, which must outlive it. It is
// meant for a single run, which moves the report out.
class Removal {
 public:
  Removal(const InstallRecord& record, const fs::path& root, const common::FolderHandle& folder, bool purge)
      : record_(record), root_(root), folder_(folder), purge_(purge) {}

  UninstallReport run() {
    // A recorded file inside an owned folder is already gone when its turn comes; is_gone then
    // passes over it, so it adds neither to removed_files nor to the errors.
    for (const auto& folder : record_.owned_dirs) remove_owned(folder);
    for (const auto& [key, entry] : record_.files) remove_recorded(key, entry);
    remove_emptied_parents();
    if (purge_) {
      remove_root();
    } else {
      remove_root_if_only_marked();
    }
    return std::move(report_);
  }

 private:
  // The path below the root; never the root itself, which an empty name would give.
  std::optional<fs::path> relative(const std::string& name) {
    auto joined = install_record::safe_join(fs::path(), name);
    if (joined && !joined->empty()) return joined;
    report_.errors.push_back("chemin refusé: " + name);
    return std::nullopt;
  }

  void failed(const std::string& what, const std::error_code& error) {
    report_.errors.push_back(what + ": " + error.message());
  }

  void remove_owned(const std::string& folder) {
    const auto path = relative(folder);
    if (!path) return;
    const auto error = common::remove_tree_below(folder_, *path);
    if (!error) {
      ++report_.removed_dirs;
    } else if (!is_gone(error)) {
      failed(folder, error);
    }
  }

  void remove_recorded(const std::string& key, const install_record::Entry& entry) {
    if (entry.category == install_record::FileCategory::user_data && !purge_) {
      ++report_.kept_user_data;
      return;
    }
    // The marker stays as long as the folder does, so that a new installation there is
    // recognised as this one and adopts the kept files.
    if (key == install_marker_name && !purge_) return;
    const auto path = relative(key);
    if (!path) return;
    if (const auto error = common::remove_file_below(folder_, *path); !error) {
      ++report_.removed_files;
    } else if (!is_gone(error)) {
      failed(key, error);
    }
    // For "mods/a/b.jar" this adds "mods/a" and "mods", then stops at the empty path; the loop
    // ends because the path is relative. Parents are noted even if the file was already gone,
    // since its folder may still be there, empty.
    for (fs::path parent = path->parent_path(); !parent.empty(); parent = parent.parent_path()) emptied_.insert(parent);
  }

  void remove_emptied_parents() {
    std::vector<fs::path> folders(emptied_.begin(), emptied_.end());
    // "mods/a" has to go before "mods", which is not empty until then. A folder that still holds
    // other files refuses removal, and that is no error.
    std::ranges::stable_sort(folders, [&](const fs::path& a, const fs::path& b) { return depth(a) > depth(b); });
    for (const auto& folder : folders)
      if (!common::remove_empty_folder_below(folder_, folder)) ++report_.removed_dirs;
  }

  void remove_root() {
    // Clears whatever the earlier steps left, files the record does not list included; these are
    // not counted one by one. The folder itself is then removed by its path.
    std::error_code error = common::remove_contents(folder_);
    if (!error && ::rmdir(root_.c_str()) != 0) error = system_error();
    if (error) return failed(record_.root.string(), error);
    ++report_.removed_dirs;
  }

  // The root goes when nothing but the marker is left in it.
  void remove_root_if_only_marked() {
    const auto names = common::folder_names(folder_);
    // A root that cannot be listed, or that holds anything besides the marker, is left in place
    // without an error.
    if (!names || names->size() > 1 || (names->size() == 1 && names->front() != install_marker_name)) return;
    if (!names->empty()) {
      // rmdir needs an empty folder, so the marker goes first; if it cannot be removed, the root
      // stays.
      if (common::remove_file_below(folder_, install_marker_name)) return;
      ++report_.removed_files;
    }
    if (::rmdir(root_.c_str()) == 0) ++report_.removed_dirs;
  }

  const InstallRecord& record_;
  const fs::path& root_;
  const common::FolderHandle& folder_;
  bool purge_;
  UninstallReport report_;
  std::set<fs::path> emptied_;
};

common::OrderedJson to_json(const UninstallReport& report) {
  common::OrderedJson json = common::OrderedJson::object();
  json["removed_files"] = report.removed_files;
  json["kept_user_data"] = report.kept_user_data;
  json["removed_dirs"] = report.removed_dirs;
  json["errors"] = report.errors;
  return json;
}

common::Result<std::string> uninstall(const core::CommandContext& call, const InstallServices& services) {
  if (services.game.is_game_running()) return common::fail_message("fermez le jeu avant de désinstaller");
  const auto lease = core::try_begin_operation();
  if (!lease) return common::fail_message(core::operation_busy_text);
  auto path = core::install_json_path();
  if (!path) return common::fail(std::move(path).error());
  auto record = install_record::load_install_record(*path);
  if (!record) return common::fail(std::move(record).error());
  if (!*record) return common::fail_message("aucune installation trouvée");

  const auto report = remove_installation(**record, call.args.boolean("purgeUserData"));
  if (!report) return common::fail(report.error());
  // After errors the record stays, so it still lists what was to be removed, and a later run
  // passes over entries already gone. A failed unlink does not change the answer.
  if (report->errors.empty()) ::unlink(path->c_str());
  return core::json_result(to_json(*report));
}

}  // namespace

common::Result<UninstallReport> remove_installation(const InstallRecord& record, bool purge_user_data) {
  const fs::path root = plain_root(record.root);
  // has_relative_path is false for "/", so a record naming the top of the file system is refused
  // before anything is opened.
  if (!root.is_absolute() || !root.has_relative_path()) return refused(record.root);
  auto folder = common::open_folder_no_follow(root);
  if (!folder) {
    // Already gone: there is nothing left to remove.
    if (folder.error() == std::errc::no_such_file_or_directory) return UninstallReport{};
    if (folder.error() == std::errc::not_a_directory || folder.error() == std::errc::too_many_symbolic_link_levels)
      return refused(record.root);
    return common::fail(common::io_error(folder.error(), root));
  }
  struct stat marker {};
  // Looked up through the open handle, so the marker checked belongs to the very folder the
  // removals work in. A link or a folder bearing the marker's name does not count.
  if (::fstatat(folder->fd(), install_marker_name, &marker, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(marker.st_mode))
    return refused(record.root);
  return Removal(record, root, *folder, purge_user_data).run();
}

void register_uninstall_command(core::CommandRegistry& registry, const InstallServices& services) {
  registry.add("uninstall", [&services](const core::CommandContext& call) { return uninstall(call, services); });
}

}  // namespace orvane::installation
