/*
 * Runs the uninstall command on an installation made by hand and on one made by the installer. The
 * install record drives the removal: its files and owned folders go, while files marked as user
 * data stay unless a purge is asked for. The marker file in the root decides whether a purge may
 * delete the root with everything in it. The record itself is deleted after a clean run and kept
 * when there were errors.
 */
#include "lib/uninstall.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "install_record/install_paths.hpp"
#include "lib/install_run.hpp"
#include "unit/lib/install_fixture.hpp"

namespace orvane::lib {
namespace {

using install_record::FileCategory;

class Uninstall : public InstallFixture {
 protected:
  // A small installation made by hand: owned folders, a mod, a world file, a nested config.
  void make_installation(const fs::path& root) {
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
    // `logs` is never created, like `mods/gone.jar` below; entries that are missing on disk must
    // cause no error and add nothing to the counts.
    install_record::add_owned_dir(stored, "logs");
    stored.files["mods/a.jar"] = {"", FileCategory::mod};
    stored.files["saves/world/level.dat"] = {"", FileCategory::user_data};
    stored.files["config/a/b/c/x.toml"] = {"", FileCategory::config};
    stored.files["mods/gone.jar"] = {"", FileCategory::mod};
    stored.files[install_marker_name] = {"", FileCategory::loader};
    save();
  }
  void save() { ASSERT_TRUE(install_record::save_install_record(data / "VozudaDezuzud" / "install.json", stored)); }
  lib::CallOutcome uninstall(bool purge) {
    return call("uninstall", std::string(R"({"purgeUserData":)") + (purge ? "true" : "false") + "}");
  }

  install_record::InstallRecord stored;
};

TEST_F(Uninstall, KeepsUserDataUnlessPurging) {
  EXPECT_EQ(uninstall(false).payload, "aucune installation trouvée");
  const fs::path root = games / "game";
  make_installation(root);
  std::ofstream(root / "screenshot.png") << "mine";

  game.running = true;
  EXPECT_EQ(uninstall(false).payload, "fermez le jeu avant de désinstaller");
  game.running = false;

  auto kept = uninstall(false);
  ASSERT_TRUE(kept.ok) << kept.payload;
  // runtime, then config/a/b/c, config/a/b, config/a, config and mods.
  EXPECT_EQ(kept.payload, R"({"removed_files":3,"kept_user_data":1,"removed_dirs":6,"errors":[]})");
  EXPECT_TRUE(fs::exists(root / "saves/world/level.dat"));
  // A file the record does not know is left alone and does not show in the counts.
  EXPECT_TRUE(fs::exists(root / "screenshot.png"));
  EXPECT_FALSE(fs::exists(root / "config"));
  EXPECT_FALSE(fs::exists(data / "VozudaDezuzud" / "install.json"));

  // The first run deleted the record, so the installation is made again. The screenshot is still
  // in the root and goes with it this time, because the marker is there and a purge was asked for.
  make_installation(root);
  auto purged = uninstall(true);
  ASSERT_TRUE(purged.ok) << purged.payload;
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(games.path()));
}

TEST_F(Uninstall, NeverRemovesWhatTheLauncherDidNotCreate) {
  const fs::path root = games / "game";
  make_installation(root);
  fs::remove(root / install_marker_name);
  std::ofstream(root / "screenshot.png") << "mine";
  std::ofstream(games / "outside.txt") << "keep";
  // Both this path and the folder below lead out of the root, and each must be refused without
  // stopping the rest of the run. Folders are handled before files, which gives the order of the
  // two errors.
  stored.files["../outside.txt"] = {"", FileCategory::mod};
  install_record::add_owned_dir(stored, "../..");
  save();

  auto outcome = uninstall(true);
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  EXPECT_NE(outcome.payload.find(R"("errors":["chemin refusé: ../..","chemin refusé: ../outside.txt"])"),
            std::string::npos)
      << outcome.payload;
  EXPECT_TRUE(fs::exists(games / "outside.txt"));
  EXPECT_TRUE(fs::exists(root / "screenshot.png")) << "no marker: the root is only removed when empty";
  EXPECT_TRUE(fs::exists(data / "VozudaDezuzud" / "install.json")) << "errors keep the record";
}

TEST_F(Uninstall, AFreshInstallationUninstallsCompletely) {
  accept();
  publish("1.0.0", {world.cdn_file("mods/a.jar", "a"), world.cdn_file("saves/w.dat", "w", "user_data")});
  fs::create_directories(games / "chosen");
  std::ofstream(games / "chosen/photo.png") << "mine";
  ASSERT_TRUE(install(games / "chosen").ok);
  // The chosen folder already holds a photo, and the installation gets a subfolder of its own, so
  // purging the root cannot reach the photo.
  EXPECT_EQ(record().root, games / "chosen/Orvane Valtrek");

  auto outcome = uninstall(true);
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  EXPECT_NE(outcome.payload.find(R"("errors":[])"), std::string::npos) << outcome.payload;
  EXPECT_FALSE(fs::exists(games / "chosen/Orvane Valtrek"));
  EXPECT_EQ(text_of(games / "chosen/photo.png"), "mine");
  EXPECT_EQ(call("install_status", "{}").payload, "null");
}

}  // namespace
}  // namespace orvane::lib
