/*
 * Plans and carries out the move of the installation folder behind two commands. Both load the
 * install record, check the picked folder and call plan_move; the moving command computes its own
 * plan instead of taking one shown earlier, then hands it to execute_move. That renames the
 * folder, or copies it with copy_tree, whose byte count reaches the host through ProgressThrottle.
 * When copying, the record is saved once the new folder is complete and before the old one is
 * deleted, so the folder it names is whole at both steps.
 */
#include "installation/move_install.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "install_record/record_store.hpp"
#include "installation/folder_argument.hpp"
#include "installation/install_commands.hpp"
#include "core/app.hpp"
#include "core/data_folder.hpp"
#include "core/operation_guard.hpp"

namespace orvane::installation {
namespace fs = std::filesystem;
using common::fail;
using common::fail_message;
using common::Status;

namespace {

constexpr std::uint64_t space_margin = 524'288'000;
constexpr std::uint64_t gib = 1ULL << 30;
constexpr auto progress_interval = std::chrono::milliseconds(100);

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

Status copy_file(const fs::path& from, const fs::path& to, const struct stat& info) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) return fail(common::io_error(error, to));
  struct stat copied {};
  // The mask keeps the permission, set-user-ID, set-group-ID and sticky bits and drops the file
  // type: a st_mode of 0100644 gives 0644.
  if (::chmod(to.c_str(), info.st_mode & 07777) != 0 || ::stat(to.c_str(), &copied) != 0)
    return fail(common::io_error(common::last_system_error(), to));
  // The expected size was read before the copy began, so a source that grows or shrinks meanwhile
  // fails here too. Contents are not compared.
  if (copied.st_size != info.st_size) return fail(common::CommandError::io("copie incomplète : " + to.string()));
  return {};
}

Status copy_link(const fs::path& from, const fs::path& to) {
  std::error_code error;
  const fs::path target = fs::read_symlink(from, error);
  // The stored target is written as it stands, without being resolved, so a dangling link is
  // copied as well. Creation is skipped after a failed read, since it would overwrite the error.
  if (!error) fs::create_symlink(target, to, error);
  if (error) return fail(common::io_error(error, to));
  return {};
}

// A null "leftover" means the old folder is gone or was itself renamed; a path names an old folder
// that could not be fully deleted.
std::string move_result(const fs::path& root, const std::optional<fs::path>& leftover) {
  common::OrderedJson result = common::OrderedJson::object();
  result["root"] = common::utf8_lossy(root.string());
  result["leftover"] = leftover ? common::OrderedJson(common::utf8_lossy(leftover->string())) : common::OrderedJson();
  return core::json_result(result);
}

common::Result<std::string> move_plan_command(const core::CommandContext& call, const InstallServices& services) {
  auto path = core::install_json_path();
  if (!path) return fail(std::move(path).error());
  auto record = install_record::load_install_record(*path);
  if (!record) return fail(std::move(record).error());
  if (!*record) return fail_message(no_install_text);
  auto picked = folder_argument(call.args.text("picked"));
  if (!picked) return fail(std::move(picked).error());
  auto plan = plan_move((*record)->root, *picked, *services.volumes);
  if (!plan) return fail(std::move(plan).error());
  common::OrderedJson result = common::OrderedJson::object();
  result["target"] = common::utf8_lossy(plan->target.string());
  result["needed"] = plan->needed;
  // Null stands for an unknown amount of free space, in which case execute_move skips its space
  // check.
  result["free"] = plan->free ? common::OrderedJson(*plan->free) : common::OrderedJson();
  result["same_disk"] = plan->same_disk;
  return core::json_result(result);
}

// Raises "move-progress" at most every 100 ms, and when the copy reaches its total.
class ProgressThrottle {
 public:
  ProgressThrottle(core::App& app, const common::WallClock& clock, std::uint64_t total)
      : app_(app), clock_(clock), total_(total), last_(clock.now()) {}

  void operator()(std::uint64_t done) {
    const auto now = clock_.now();
    // With a total of 1000, a call at 40 ms with 300 done is dropped, one at 120 ms with 600 is
    // sent, and one at 130 ms with 1000 is sent despite the short gap, so the display can reach
    // its end.
    if (now - last_ < progress_interval && done != total_) return;
    last_ = now;
    common::OrderedJson payload = common::OrderedJson::object();
    payload["done"] = done;
    payload["total"] = total_;
    app_.host.emit_event(move_progress_event, common::write_compact(payload));
  }

 private:
  core::App& app_;
  const common::WallClock& clock_;
  std::uint64_t total_;
  std::chrono::system_clock::time_point last_;
};

common::Result<std::string> move_install_command(const core::CommandContext& call, const InstallServices& services) {
  if (services.game.is_game_running()) return fail_message("fermez le jeu avant de déplacer l'installation");
  // Held in a local until the function returns, so the lease spans the copy, the save of the
  // record and the deletion of the old folder.
  const auto lease = core::try_begin_operation();
  if (!lease) return fail_message(core::operation_busy_text);
  auto path = core::install_json_path();
  if (!path) return fail(std::move(path).error());
  auto loaded = install_record::load_install_record(*path);
  if (!loaded) return fail(std::move(loaded).error());
  if (!*loaded) return fail_message(no_install_text);
  install_record::InstallRecord record = std::move(**loaded);
  // Copied now because record.root is overwritten before the undo and the deletion, which both
  // need the old path.
  const fs::path old_root = record.root;

  auto picked = folder_argument(call.args.text("picked"));
  if (!picked) return fail(std::move(picked).error());
  auto plan = plan_move(old_root, *picked, *services.volumes);
  if (!plan) return fail(std::move(plan).error());
  ProgressThrottle throttle(call.app, *services.clock, plan->needed);
  // std::ref makes the callback use this very throttle, not a copy of it; the local outlives the
  // call.
  if (auto moved = execute_move(old_root, *plan, std::ref(throttle)); !moved) return fail(std::move(moved).error());

  record.root = plan->target;
  // If the record cannot be saved it still names the old folder, so the move is undone: the rename
  // is reversed, or the new copy is deleted while the old one is still in place. The caller gets
  // the save error, whatever the undo gives.
  if (auto saved = install_record::save_install_record(*path, record); !saved) {
    std::error_code ignored;
    if (plan->same_disk) {
      fs::rename(plan->target, old_root, ignored);
    } else {
      fs::remove_all(plan->target, ignored);
    }
    return fail(std::move(saved).error());
  }
  if (plan->same_disk) return move_result(plan->target, std::nullopt);
  std::error_code error;
  // The move already counts as done here, so a failed deletion does not fail the command; the old
  // path is returned as the leftover.
  fs::remove_all(old_root, error);
  const bool gone = !error && !fs::exists(old_root, error);
  return move_result(plan->target, gone ? std::nullopt : std::optional(old_root));
}

}  // namespace

// Works depth first and keeps one directory stream open per level of nesting. The callers' single
// `done` counter runs through the whole recursion, so progress is a total for the tree and not for
// one folder.
Status copy_tree(const fs::path& from, const fs::path& to, std::uint64_t& done, const CopyProgress& progress) {
  std::error_code error;
  fs::create_directories(to, error);
  if (error) return fail(common::io_error(error, to));
  std::unique_ptr<DIR, DirCloser> dir(::opendir(from.c_str()));
  if (!dir) return fail(common::io_error(common::last_system_error(), from));
  for (;;) {
    // readdir returns null both at the end and on failure; clearing errno first is what tells the
    // two apart.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return fail(common::io_error(common::last_system_error(), from));
      return {};
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::lstat((from / name).c_str(), &info) != 0)
      return fail(common::io_error(common::last_system_error(), from / name));
    // Starts as a success, so an entry that matches no branch below is passed over.
    Status copied;
    if (S_ISDIR(info.st_mode)) {
      copied = copy_tree(from / name, to / name, done, progress);
      // The mode is set after the contents are written: a folder of mode 0555 set earlier would
      // refuse its own files.
      if (copied && ::chmod((to / name).c_str(), info.st_mode & 07777) != 0)
        copied = fail(common::io_error(common::last_system_error(), to / name));
    } else if (S_ISLNK(info.st_mode)) {
      copied = copy_link(from / name, to / name);
    } else if (S_ISREG(info.st_mode)) {
      copied = copy_file(from / name, to / name, info);
      if (copied) {
        done += static_cast<std::uint64_t>(info.st_size);
        progress(done);
      }
    }
    if (!copied) return copied;
  }
}

Status execute_move(const fs::path& current, const MovePlan& plan, const CopyProgress& progress) {
  // Needed space is rounded up and free space down. With 3,500,000,000 bytes needed and
  // 3,600,000,000 free, the margin makes the sum 4,024,288,000, so the move is refused with "4 Go"
  // needed and "3 Go" free.
  if (plan.free && *plan.free < plan.needed + space_margin)
    return fail_message("espace insuffisant : " + std::to_string((plan.needed + gib - 1) / gib) + " Go nécessaires, " +
                        std::to_string(*plan.free / gib) + " Go libres");
  std::error_code error;
  fs::create_directories(plan.target.parent_path(), error);
  if (error) return fail(common::io_error(error, plan.target.parent_path()));
  // rmdir refuses a folder that has entries, so a target filled since the plan was made stops the
  // move here. A target that does not exist is the ordinary case.
  if (::rmdir(plan.target.c_str()) != 0 && errno != ENOENT)
    return fail(common::io_error(common::last_system_error(), plan.target));

  if (plan.same_disk) {
    if (::rename(current.c_str(), plan.target.c_str()) == 0) return {};
    if (errno == EACCES || errno == EPERM || errno == EBUSY)
      return fail_message(
          "un fichier de l'installation est utilisé : fermez le jeu (et le gestionnaire de fichiers ouvert dessus) "
          "puis réessayez");
    return fail(common::io_error(common::last_system_error(), current));
  }
  std::uint64_t done = 0;
  if (auto copied = copy_tree(current, plan.target, done, progress); !copied) {
    // The rmdir above left no target behind, so what is deleted here was created by the copy.
    fs::remove_all(plan.target, error);
    return fail_message("déplacement annulé, rien n'a été modifié : " + copied.error().display());
  }
  return {};
}

void register_move_commands(core::CommandRegistry& registry, const InstallServices& services) {
  registry.add("move_plan", [&services](const core::CommandContext& call) { return move_plan_command(call, services); });
  registry.add("move_install",
               [&services](const core::CommandContext& call) { return move_install_command(call, services); });
}

}  // namespace orvane::installation
