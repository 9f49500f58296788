/*
 * Checks that uninstalling removes what the record lists and leaves the player's own files alone.
 * Most tests write a small marked installation and its record by hand, change one thing, run the
 * command and compare its counts and errors with what is left on disk. Others try records that
 * point outside the root, at unmarked folders, through links or at a relative root. The last two
 * install for real first, and show how a kept folder and its marker serve the next installation.
 */
#include "installation/uninstall.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "install_record/install_paths.hpp"
#include "installation/install_run.hpp"
#include "unit/installation/install_fixture.hpp"

namespace orvane::installation {
namespace {

using install_record::FileCategory;

class Uninstall : public InstallFixture {
 protected:
  // A small installation made by hand: owned folders, a mod, a world file, a nested config.
  void make_installation(const fs::path& root) {
    // Starts a fresh record each time, so a test can call this again on the same folder. Later
    // changes to stored reach the command only after another save().
    stored = install_record::new_install_record(root);
    fs::create_directories(root / "runtime/bin");
    std::ofstream(root / "runtime/bin/java") << "j";
    fs::create_directories(root / "mods");
    fs::create_directories(root / "saves/world");
    fs::create_directories(root / "config/a/b/c");
    std::ofstream(root / "mods/a.jar") << "a";
    std::ofstream(root / "saves/world/level.dat") << "w";
    std::ofstream(root / "config/a/b/c/x.toml") << "x";
    std::ofstream(root / install_marker_name) << install_marker_text;
    install_record::add_owned_dir(stored, "runtime");
    // Recorded but not created on disk, so it must add nothing to the count of removed folders.
    install_record::add_owned_dir(stored, "logs");
    // The digests are left empty, and uninstalling still removes the files: it goes by the
    // recorded path, not by the content.
    stored.files["mods/a.jar"] = {"", FileCategory::mod};
    stored.files["saves/world/level.dat"] = {"", FileCategory::user_data};
    stored.files["config/a/b/c/x.toml"] = {"", FileCategory::config};
    // Listed but missing on disk, which must be neither counted nor reported as an error.
    stored.files["mods/gone.jar"] = {"", FileCategory::mod};
    stored.files[install_marker_name] = {"", FileCategory::loader};
    save();
  }
  void save() { ASSERT_TRUE(install_record::save_install_record(data / "VozudaDezuzud" / "install.json", stored)); }
  core::CallOutcome uninstall(bool purge) {
    return call("uninstall", std::string(R"({"purgeUserData":)") + (purge ? "true" : "false") + "}");
  }

  install_record::InstallRecord stored;
};

TEST_F(Uninstall, KeepsUserDataUnlessPurging) {
  EXPECT_EQ(uninstall(false).payload, "aucune installation trouvée");
  const fs::path root = games / "game";
  make_installation(root);
  // Not in the record, so only a purge may remove it.
  std::ofstream(root / "screenshot.png") << "mine";

  game.running = true;
  EXPECT_EQ(uninstall(false).payload, "fermez le jeu avant de désinstaller");
  game.running = false;

  auto kept = uninstall(false);
  ASSERT_TRUE(kept.ok) << kept.payload;
  // runtime, then config/a/b/c, config/a/b, config/a, config and mods.
  EXPECT_EQ(kept.payload, R"({"removed_files":2,"kept_user_data":1,"removed_dirs":6,"errors":[]})");
  EXPECT_TRUE(fs::exists(root / "saves/world/level.dat"));
  EXPECT_TRUE(fs::exists(root / "screenshot.png"));
  EXPECT_EQ(text_of(root / install_marker_name), install_marker_text) << "the kept folder stays marked";
  EXPECT_FALSE(fs::exists(root / "config"));
  // The record goes although the folder stays, so the launcher no longer sees an installation.
  EXPECT_FALSE(fs::exists(data / "VozudaDezuzud" / "install.json"));

  make_installation(root);
  auto purged = uninstall(true);
  ASSERT_TRUE(purged.ok) << purged.payload;
  // A purge takes the whole root, including the screenshot that the record never listed.
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(games.path()));
}

TEST_F(Uninstall, RefusesPathsThatLeaveTheRootOrNameIt) {
  const fs::path root = games / "game";
  make_installation(root);
  std::ofstream(root / "screenshot.png") << "mine";
  std::ofstream(games / "outside.txt") << "keep";
  // Joined to the root, this names a file beside it. The empty path below names the root itself.
  stored.files["../outside.txt"] = {"", FileCategory::mod};
  stored.files[""] = {"", FileCategory::mod};
  install_record::add_owned_dir(stored, "../..");
  install_record::add_owned_dir(stored, "");
  save();

  auto outcome = uninstall(false);
  // Refused entries do not make the command fail. It handles the rest and lists them as errors.
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  // Folders come before files. The files are in sorted order, so the empty path precedes the one
  // that starts with dots.
  EXPECT_NE(
      outcome.payload.find(
          R"("errors":["chemin refusé: ../..","chemin refusé: ","chemin refusé: ","chemin refusé: ../outside.txt"])"),
      std::string::npos)
      << outcome.payload;
  EXPECT_TRUE(fs::exists(games / "outside.txt"));
  // Would be gone if the empty path had been taken as the root.
  EXPECT_EQ(text_of(root / "screenshot.png"), "mine");
  EXPECT_EQ(text_of(root / "saves/world/level.dat"), "w");
  EXPECT_TRUE(fs::exists(data / "VozudaDezuzud" / "install.json")) << "errors keep the record";
}

// A player's folder with the launcher's folder names in it, none of it the launcher's.
void make_player_folder(const fs::path& folder) {
  // The same folder names that the launcher uses, so names alone cannot show who made them.
  for (const char* name : {"logs", "assets", "libraries", "versions", "runtime", "mods"}) {
    fs::create_directories(folder / name);
    std::ofstream(folder / name / "mine.txt") << "mine";
  }
  std::ofstream(folder / "mods/a.jar") << "mine";
}

// The record can claim any folder, so the marker in the root decides. Neither kind of uninstall
// may touch a folder without it, and the record must survive the refusal.
TEST_F(Uninstall, RemovesNothingUnlessTheRootIsAMarkedFolder) {
  const fs::path home = games / "home";
  make_player_folder(home);
  make_installation(games / "marked");
  // The marker can be reached through this link, but a root that is itself a link is still
  // refused.
  fs::create_symlink(games / "marked", games / "link");
  std::ofstream(games / "file") << "mine";
  const auto refusal = [](const fs::path& root) {
    return "le dossier " + root.string() + " n'est pas une installation du launcher : rien n'a été supprimé";
  };
  struct Case {
    fs::path root;
    bool purge;
  };
  const Case cases[] = {{home, true}, {home, false}, {games / "link", true}, {games / "file", true}, {"/", true}};
  for (const auto& [root, purge] : cases) {
    stored = install_record::new_install_record(root);
    // Names something that does not exist under any of these roots. For "/" it is the only entry,
    // so that record lists no real system path.
    stored.files["orvane-test-nothing-here/x"] = {"", FileCategory::mod};
    if (root != "/") {
      for (const char* name : {"logs", "assets", "libraries", "versions", "runtime"})
        install_record::add_owned_dir(stored, name);
      stored.files["mods/a.jar"] = {"", FileCategory::mod};
    }
    save();
    const auto outcome = uninstall(purge);
    EXPECT_FALSE(outcome.ok) << root;
    EXPECT_EQ(outcome.payload, refusal(root));
    EXPECT_TRUE(fs::exists(data / "VozudaDezuzud" / "install.json"));
  }
  for (const char* name : {"logs", "assets", "libraries", "versions", "runtime", "mods"})
    EXPECT_EQ(text_of(home / name / "mine.txt"), "mine") << name;
  EXPECT_EQ(text_of(home / "mods/a.jar"), "mine");
  // The folder behind the link has lost nothing either.
  EXPECT_EQ(text_of(games / "marked/mods/a.jar"), "a");
  EXPECT_EQ(text_of(games / "file"), "mine");
}

// Unlike an unmarked folder, a missing one is no reason to refuse: nothing can be deleted by
// mistake, and keeping the record would leave the player with an installation that can never be
// removed.
TEST_F(Uninstall, AFolderAlreadyGoneLeavesOnlyTheRecordToForget) {
  stored = install_record::new_install_record(games / "gone");
  install_record::add_owned_dir(stored, "logs");
  stored.files["mods/a.jar"] = {"", FileCategory::mod};
  save();
  const auto outcome = uninstall(true);
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  EXPECT_EQ(outcome.payload, R"({"removed_files":0,"kept_user_data":0,"removed_dirs":0,"errors":[]})");
  EXPECT_FALSE(fs::exists(data / "VozudaDezuzud" / "install.json"));
}

// Saving accepts a relative root, but reading the record back does not. Otherwise it would be
// resolved against whatever folder the launcher happens to run in.
TEST_F(Uninstall, ARelativeRootIsRefusedWhenTheRecordIsRead) {
  // The working folder holds what a relative root would name.
  const fs::path previous = fs::current_path();
  fs::current_path(games.path());
  make_player_folder(games.path());
  for (const char* root : {".", ""}) {
    stored = install_record::new_install_record(root);
    install_record::add_owned_dir(stored, "logs");
    stored.files["mods/a.jar"] = {"", FileCategory::mod};
    save();
    const auto outcome = uninstall(false);
    EXPECT_FALSE(outcome.ok) << root;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // It shows that the error came from reading the record.
    EXPECT_EQ(outcome.payload.rfind("json: ", 0), 0u) << outcome.payload;
  }
  // The working folder belongs to the whole process and must be put back before the temporary
  // folder is removed.
  fs::current_path(previous);
  EXPECT_EQ(text_of(games / "logs/mine.txt"), "mine");
  EXPECT_EQ(text_of(games / "mods/a.jar"), "mine");
}

// Covers a link in each place where one can matter: a folder above a listed file, an owned folder,
// and a listed file itself. Deleting through any of them would reach files outside the root.
TEST_F(Uninstall, FollowsNoLinkOutOfTheRoot) {
  for (const bool purge : {false, true}) {
    const testing::TempDir outside;
    fs::create_directories(outside / "mods");
    std::ofstream(outside / "mods/a.jar") << "outside";
    std::ofstream(outside / "alone.jar") << "outside";
    fs::create_directories(outside / "runtime");
    std::ofstream(outside / "runtime/java") << "outside";
    // The first round leaves its folder in place, so the second one needs another root.
    const fs::path root = games / (purge ? "purged" : "kept");
    make_installation(root);
    fs::remove_all(root / "mods");
    fs::remove_all(root / "runtime");
    fs::create_directory_symlink(outside / "mods", root / "mods");
    fs::create_directory_symlink(outside / "runtime", root / "runtime");
    fs::create_directories(root / "shaderpacks");
    fs::create_symlink(outside / "alone.jar", root / "shaderpacks/linked.jar");
    stored.files["shaderpacks/linked.jar"] = {"", FileCategory::mod};
    save();

    const auto outcome = uninstall(purge);
    ASSERT_TRUE(outcome.ok) << outcome.payload;
    EXPECT_NE(outcome.payload.find(R"("errors":[])"), std::string::npos) << outcome.payload;
    EXPECT_EQ(text_of(outside / "mods/a.jar"), "outside") << purge;
    EXPECT_EQ(text_of(outside / "alone.jar"), "outside") << purge;
    EXPECT_EQ(text_of(outside / "runtime/java"), "outside") << purge;
    // is_symlink looks at the link itself, while exists would follow it to the file outside.
    EXPECT_FALSE(fs::is_symlink(root / "shaderpacks/linked.jar")) << "a link goes as a link";
    EXPECT_FALSE(fs::is_symlink(root / "runtime"));
  }
}

TEST_F(Uninstall, AFreshInstallationUninstallsCompletely) {
  accept();
  publish("1.0.0", {world.cdn_file("mods/a.jar", "a"), world.cdn_file("saves/w.dat", "w", "user_data")});
  fs::create_directories(games / "chosen");
  std::ofstream(games / "chosen/photo.png") << "mine";
  ASSERT_TRUE(install(games / "chosen").ok);
  // The chosen folder already held a photo, so the installation went into a subfolder. The purge
  // therefore stops short of the player's own files.
  EXPECT_EQ(record().root, games / "chosen/Orvane Valtrek");

  auto outcome = uninstall(true);
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  EXPECT_NE(outcome.payload.find(R"("errors":[])"), std::string::npos) << outcome.payload;
  EXPECT_FALSE(fs::exists(games / "chosen/Orvane Valtrek"));
  EXPECT_EQ(text_of(games / "chosen/photo.png"), "mine");
  // With the record gone, the status is that of a launcher that never installed anything.
  EXPECT_EQ(call("install_status", "{}").payload, "null");
}

TEST_F(Uninstall, AKeptFolderIsTakenBackByTheNextInstallation) {
  accept();
  publish("1.0.0", {world.cdn_file("mods/a.jar", "a")});
  fs::create_directories(games / "chosen");
  std::ofstream(games / "chosen/photo.png") << "mine";
  ASSERT_TRUE(install(games / "chosen").ok);
  const fs::path root = games / "chosen/Orvane Valtrek";
  fs::create_directories(root / "saves/world");
  // Made by the player and not listed in the record. It keeps the root from being empty, and so
  // the marker stays too.
  std::ofstream(root / "saves/world/level.dat") << "world";

  auto outcome = uninstall(false);
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  EXPECT_EQ(text_of(root / install_marker_name), install_marker_text);
  // The player picks the same parent again. The subfolder is not empty, but its marker lets the
  // installation take it back instead of refusing it.
  ASSERT_TRUE(install(games / "chosen").ok);
  EXPECT_EQ(record().root, root);
  EXPECT_EQ(text_of(root / "saves/world/level.dat"), "world");
  EXPECT_EQ(text_of(root / "mods/a.jar"), "a");

  // Once the player's files are gone, keeping them leaves nothing behind.
  fs::remove_all(root / "saves");
  outcome = uninstall(false);
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  // The marker alone does not count as something to keep, so it goes and the empty root with it.
  EXPECT_FALSE(fs::exists(root));
  EXPECT_EQ(text_of(games / "chosen/photo.png"), "mine");
}

}  // namespace
}  // namespace orvane::installation
