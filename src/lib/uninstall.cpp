/*
 * Deletes an installation by following its record, and serves this as the `uninstall` command. One
 * `Removal` object takes the owned folders, then the recorded files, then the folders these leave
 * empty, and finally the root, collecting counts and errors in a report as it goes. The command
 * runs it only with no game running and the operation guard held. The record file is deleted last
 * and only after a report without errors, so a failed attempt can be repeated from the same
 * record.
 */
#include "lib/uninstall.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "common/json_write.hpp"
#include "install_record/install_paths.hpp"
#include "install_record/record_store.hpp"
#include "lib/data_folder.hpp"
#include "lib/install_run.hpp"
#include "lib/operation_guard.hpp"

namespace orvane::lib {
namespace fs = std::filesystem;
using install_record::InstallRecord;

namespace {

// Counts path components, the leading "/" included: "/opt/game" has 3.
std::ptrdiff_t depth(const fs::path& path) { return std::distance(path.begin(), path.end()); }

// The root without "." parts or a trailing separator, for counting its components.
fs::path plain_root(const fs::path& root) {
  // A trailing separator leaves an empty last component: "/opt/game/" would count 4 and not 3. A
  // bare "/" has no relative part and stays as it is.
  fs::path plain = root.lexically_normal();
  if (plain.has_relative_path() && plain.filename().empty()) plain = plain.parent_path();
  return plain;
}

// Something already absent needs no removal, so callers do not report it as a failure.
bool is_gone(const std::error_code& error) { return error == std::errc::no_such_file_or_directory; }

// Good for a single `run`, which moves the report out. It keeps a reference to the record, which
// must outlive it.
class Removal {
 public:
  Removal(const InstallRecord& record, bool purge) : record_(record), purge_(purge) {}

  UninstallReport run() {
    struct stat info {};
    // Looked up before the steps below, which may delete the marker itself. `lstat` does not
    // follow a symbolic link.
    const bool marked = ::lstat((record_.root / install_marker_name).c_str(), &info) == 0;
    for (const auto& folder : record_.owned_dirs) remove_owned(folder);
    for (const auto& [key, entry] : record_.files) remove_recorded(key, entry);
    remove_emptied_parents();
    remove_root(marked);
    return std::move(report_);
  }

 private:
  // Records the refusal itself, so callers just return when they get no path.
  std::optional<fs::path> join(const std::string& relative) {
    auto joined = install_record::safe_join(record_.root, relative);
    if (!joined) report_.errors.push_back("chemin refusé: " + relative);
    return joined;
  }

  void failed(const std::string& what, const std::error_code& error) {
    report_.errors.push_back(what + ": " + error.message());
  }

  void remove_owned(const std::string& folder) {
    const auto path = join(folder);
    if (!path) return;
    std::error_code error;
    const auto removed = fs::remove_all(*path, error);
    if (error && !is_gone(error)) return failed(folder, error);
    if (removed > 0) ++report_.removed_dirs;
  }

  void remove_recorded(const std::string& key, const install_record::Entry& entry) {
    // Returns before the parents are noted, so a kept file never puts its folders up for removal.
    if (entry.category == install_record::FileCategory::user_data && !purge_) {
      ++report_.kept_user_data;
      return;
    }
    const auto path = join(key);
    if (!path) return;
    // A file that is already gone, perhaps with an owned folder removed earlier, is neither
    // counted nor reported.
    if (::unlink(path->c_str()) == 0) {
      ++report_.removed_files;
    } else if (const std::error_code error(errno, std::generic_category()); !is_gone(error)) {
      failed(key, error);
    }
    // Only folders strictly below the root: the joined path starts with the root's components.
    const auto root_depth = depth(plain_root(record_.root));
    // With root "/opt/game" and file "a/b/c.jar", this notes "/opt/game/a/b" and "/opt/game/a",
    // then stops at the root's depth of 3. It runs even when the file was already gone.
    for (fs::path parent = path->lexically_normal().parent_path(); depth(parent) > root_depth;
         parent = parent.parent_path())
      emptied_.insert(parent);
  }

  void remove_emptied_parents() {
    std::vector<fs::path> folders(emptied_.begin(), emptied_.end());
    // A folder can only become empty once its subfolders are gone, hence deepest first. `rmdir`
    // refuses a folder that still has content, and that refusal is not an error here.
    std::ranges::stable_sort(folders, [&](const fs::path& a, const fs::path& b) { return depth(a) > depth(b); });
    for (const auto& folder : folders)
      if (::rmdir(folder.c_str()) == 0) ++report_.removed_dirs;
  }

  void remove_root(bool marked) {
    const fs::path& root = record_.root;
    // Any condition missing leads to plain `rmdir`, which spares a root that still has content and
    // reports nothing.
    if (purge_ && marked && root.has_relative_path()) {
      std::error_code error;
      fs::remove_all(root, error);
      if (!error && !fs::exists(root, error)) {
        ++report_.removed_dirs;
      } else {
        // When no error was given but the root still exists, "directory not empty" stands in as
        // the reason.
        failed(root.string(), error ? error : std::make_error_code(std::errc::directory_not_empty));
      }
    } else if (::rmdir(root.c_str()) == 0) {
      ++report_.removed_dirs;
    }
  }

  const InstallRecord& record_;
  bool purge_;
  UninstallReport report_;
  // A set, so a folder shared by several files is tried and counted once.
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

common::Result<std::string> uninstall(const CommandContext& call, const InstallServices& services) {
  if (services.game->is_game_running()) return common::fail_message("fermez le jeu avant de désinstaller");
  // Kept in a named variable so that it lasts until the function returns, covering both the
  // removal and the deletion of the record.
  const auto lease = try_begin_operation();
  if (!lease) return common::fail_message(operation_busy_text);
  auto path = install_json_path();
  if (!path) return common::fail(std::move(path).error());
  auto record = install_record::load_install_record(*path);
  if (!record) return common::fail(std::move(record).error());
  // An absent record is distinct from one that failed to load, which returned its own error above.
  if (!*record) return common::fail_message("aucune installation trouvée");

  const UninstallReport report = remove_installation(**record, call.args.boolean("purgeUserData"));
  if (report.errors.empty()) ::unlink(path->c_str());
  return json_result(to_json(report));
}

}  // namespace

UninstallReport remove_installation(const InstallRecord& record, bool purge_user_data) {
  return Removal(record, purge_user_data).run();
}

void register_uninstall_command(CommandRegistry& registry, const InstallServices& services) {
  // Captured by reference, so `services` must outlive the registered command.
  registry.add("uninstall", [&services](const CommandContext& call) { return uninstall(call, services); });
}

}  // namespace orvane::lib
