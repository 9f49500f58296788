/*
 * Checks the planning and the moving of an installation to another folder. On the same volume the
 * folder is renamed; across volumes its files are copied with progress events and the old folder
 * is removed. The fixture fakes the volumes, the free space and the clock, so both ways run inside
 * one temporary folder. After a move the record must name the new root, and after a refusal the
 * installation must be as it was. The final test calls the tree copy directly.
 */
#include "installation/move_install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "fakes/fixed_clock.hpp"
#include "installation/folder_argument.hpp"
#include "installation/install_run.hpp"
#include "unit/installation/install_fixture.hpp"

namespace orvane::installation {
namespace {

using namespace std::chrono_literals;

// Paths below `second_disk` lie on volume 2, all others on volume 1.
class FakeVolumes final : public platform::Volumes {
 public:
  [[nodiscard]] std::optional<std::uint64_t> volume_of(const fs::path& path) const override {
    return path_starts_with(path, second_disk) ? 2 : 1;
  }
  // Left unset, the free space is unknown: the plan shows null and the move goes ahead.
  [[nodiscard]] std::optional<std::uint64_t> free_bytes(const fs::path&) const override { return free; }
  fs::path second_disk;
  std::optional<std::uint64_t> free;
};

// A clock that moves 60 ms on at every reading.
struct SteppingClock final : common::WallClock {
  // Adds to the stored time from a const method, which is why at is mutable.
  [[nodiscard]] std::chrono::system_clock::time_point now() const override { return at += 60ms; }
  mutable std::chrono::system_clock::time_point at;
};

class MoveInstall : public InstallFixture {
 protected:
  // The base constructor has already registered the commands when these services are filled in.
  MoveInstall() {
    volumes.second_disk = games / "disk2";
    services.volumes = &volumes;
    services.clock = &clock;
  }

  // A marked installation with an executable, a link and a nested world.
  void make_installation() {
    fs::create_directories(root / "runtime/bin");
    fs::create_directories(root / "saves/world");
    std::ofstream(root / install_marker_name) << install_marker_text;
    // These 1000 bytes, the 500 of the world file and the marker text make up the 1541 bytes that
    // a move to the other volume has to copy.
    std::ofstream(root / "runtime/bin/java") << std::string(1000, 'j');
    ASSERT_EQ(::chmod((root / "runtime/bin/java").c_str(), 0755), 0);
    std::ofstream(root / "saves/world/level.dat") << std::string(500, 'w');
    // The target is relative to the link, so it still leads to the executable after the whole
    // folder has moved.
    fs::create_symlink("bin/java", root / "runtime/java-link");
    ASSERT_TRUE(install_record::save_install_record(data / "VozudaDezuzud" / "install.json",
                                                    install_record::new_install_record(root)));
  }
  core::CallOutcome move(const fs::path& picked) {
    // The path goes into the JSON unescaped. The refusal test relies on this to send control
    // characters as JSON escapes.
    return call("move_install", R"({"picked":")" + picked.string() + R"("})");
  }

  FakeVolumes volumes;
  SteppingClock clock;
  fs::path root = games / "game";
};

TEST_F(MoveInstall, RenamesOnTheSameVolume) {
  EXPECT_EQ(call("move_plan", R"({"picked":"/x"})").payload, no_install_text);
  make_installation();
  fs::create_directories(games / "empty");
  // The trailing slash is gone from the target, and nothing is needed because a rename copies no
  // data.
  EXPECT_EQ(call("move_plan", R"({"picked":")" + (games / "empty/").string() + R"("})").payload,
            R"({"target":")" + (games / "empty").string() + R"(","needed":0,"free":null,"same_disk":true})");

  // Only letter case differs: another folder, not one inside the installation.
  EXPECT_EQ(call("move_plan", R"({"picked":")" + (games / "Game").string() + R"("})").payload,
            R"({"target":")" + (games / "Game").string() + R"(","needed":0,"free":null,"same_disk":true})");
  const auto moved = move(games / "empty");
  ASSERT_TRUE(moved.ok) << moved.payload;
  // A null leftover says that nothing of the old folder stayed behind.
  EXPECT_EQ(moved.payload, R"({"root":")" + (games / "empty").string() + R"(","leftover":null})");
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::is_symlink(games / "empty/runtime/java-link"));
  EXPECT_EQ(record().root, games / "empty");
  // A rename has no bytes to count, so no progress is sent.
  EXPECT_TRUE(app.host.events().empty());
}

TEST_F(MoveInstall, CopiesAcrossVolumesKeepingModesAndLinks) {
  make_installation();
  // Neither this folder nor its parent exists yet; the move has to create both.
  const fs::path picked = games / "disk2/games";
  EXPECT_EQ(call("move_plan", R"({"picked":")" + picked.string() + R"("})").payload,
            R"({"target":")" + picked.string() + R"(","needed":1541,"free":null,"same_disk":false})");

  const auto moved = move(picked);
  ASSERT_TRUE(moved.ok) << moved.payload;
  EXPECT_EQ(moved.payload, R"({"root":")" + picked.string() + R"(","leftover":null})");
  EXPECT_FALSE(fs::exists(root));
  struct stat info {};
  ASSERT_EQ(::stat((picked / "runtime/bin/java").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions. Without the execute bit the
  // moved Java could not be started.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // Reads the link's own text: it was copied as a link and not replaced by the file it leads to.
  EXPECT_EQ(fs::read_symlink(picked / "runtime/java-link"), "bin/java");
  EXPECT_EQ(text_of(picked / "saves/world/level.dat"), std::string(500, 'w'));
  EXPECT_EQ(record().root, picked);
  const auto events = app.host.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().first, "move-progress");
  // The last event must reach the total, or a progress bar would stop short of the end.
  EXPECT_EQ(events.back().second, R"({"done":1541,"total":1541})");
}

TEST_F(MoveInstall, Refusals) {
  make_installation();
  fs::create_directories(games / "full/Orvane Valtrek");
  std::ofstream(games / "full/Orvane Valtrek/x") << "x";
  // The doubled backslashes leave a JSON escape in the string, so the command's own parser
  // produces the character. In the last case the picked folder is not empty, so the target is a
  // subfolder of it, and that one is not empty either.
  const std::pair<std::string, std::string> cases[] = {
      {"relative/dir", "choisissez un dossier complet (chemin absolu)"},
      {(games / "other").string() + "\\u0000rest", control_character_text},
      {(games / "other").string() + "\\trest", control_character_text},
      {(games / "other").string() + "\\u009frest", control_character_text},
      {(games / "other").string() + "\\u2029rest", control_character_text},
      {root.string(), "le nouveau dossier ne peut pas être dans l'installation actuelle"},
      {(root / "sub").string(), "le nouveau dossier ne peut pas être dans l'installation actuelle"},
      {(games / "full").string(),
       "le dossier " + (games / "full/Orvane Valtrek").string() + " existe déjà et n'est pas vide"},
  };
  for (const auto& [picked, message] : cases) {
    EXPECT_EQ(move(picked).payload, message) << picked;
    // The plan gives the same refusal as the move, so the player learns of it before anything
    // starts.
    EXPECT_EQ(call("move_plan", R"({"picked":")" + picked + R"("})").payload, message) << picked;
  }
  // Whole path components are compared: game2 begins with the letters of game but does not lie
  // inside it.
  EXPECT_FALSE(path_starts_with(games / "game2", games / "game"));
  EXPECT_FALSE(path_starts_with(games / "GAME/sub", games / "game"));

  // The margin is 524,288,000 bytes; with 1541 for the files the move needs 524,289,541. The
  // message rounds the need up and the free space down, so the two nearly equal amounts read as 1
  // and 0.
  volumes.free = 524'289'540;  // one byte short of the files (1541 bytes with the marker) and the margin
  EXPECT_EQ(move(games / "disk2/x").payload, "espace insuffisant : 1 Go nécessaires, 0 Go libres");
  volumes.free = 0;
  // On the same volume the need is shown as 0, yet a disk with nothing free is still refused.
  EXPECT_EQ(move(games / "other").payload, "espace insuffisant : 0 Go nécessaires, 0 Go libres");
  // With the free space unknown again, the next refusal can come only from the running game.
  volumes.free.reset();
  game.running = true;
  EXPECT_EQ(move(games / "other").payload, "fermez le jeu avant de déplacer l'installation");
  EXPECT_EQ(record().root, root);
  EXPECT_TRUE(fs::exists(root / install_marker_name));

  // Without the marker, the folder is not taken for one that the launcher made.
  fs::remove(root / install_marker_name);
  EXPECT_EQ(call("move_plan", R"({"picked":")" + (games / "other").string() + R"("})").payload,
            "ce dossier n'a pas été créé par le launcher : déplacez-le à la main, ou réinstallez");
}

TEST(CopyTree, StopsAtTheFirstFailure) {
  testing::TempDir dirs;
  fs::create_directories(dirs / "from/sub");
  std::ofstream(dirs / "from/sub/file") << "x";
  fs::create_directories(dirs / "to");
  // The copy must create a folder under this name, which the existing file prevents.
  std::ofstream(dirs / "to/sub") << "a file where a folder goes";
  std::uint64_t done = 0;
  const auto copied = copy_tree(dirs / "from", dirs / "to", done, [](std::uint64_t) {});
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().kind(), common::CommandError::Kind::io);
}

}  // namespace
}  // namespace orvane::installation
