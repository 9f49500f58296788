/*
 * Checks the commands that list and switch optional mods and the one that clears foreign jars out
 * of the mods folder. The tests publish a manifest, install it, call the commands and then compare
 * the answers, the files on disk and the saved record. A switched-off mod lives under its name
 * plus ".disabled", and the record remembers the choice so that updates respect it. One test
 * changes the record in the middle of a command, from inside the fake server's answer.
 */
#include "installation/mod_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "installation/install_run.hpp"
#include "core/operation_guard.hpp"
#include "unit/installation/install_fixture.hpp"

namespace orvane::installation {
namespace {

using ModCommands = InstallFixture;

// French comes first here, while the list is expected with its keys in alphabetical order, so the
// texts are not passed through as written.
constexpr const char* optional_info =
    R"({"id":"shaders","fr":{"name":"Ombres","description":"d"},"en":{"name":"Shadows"}})";

TEST_F(ModCommands, OptionalModsSwitchOffAndStayOffThroughAnUpdate) {
  accept();
  // Without an installation the list is empty instead of an error.
  EXPECT_EQ(call("optional_mods", "{}").payload, "[]");
  auto shader = world.cdn_file("mods/shader.jar", "v1");
  shader.optional_json = optional_info;
  publish("1.0.0", {shader, world.cdn_file("mods/core.jar", "core")});
  const fs::path root = games / "game";
  ASSERT_TRUE(install(root).ok);

  EXPECT_EQ(
      call("optional_mods", "{}").payload,
      R"([{"path":"mods/shader.jar","id":"shaders","texts":{"en":{"name":"Shadows"},"fr":{"description":"d","name":"Ombres"}},"enabled":true}])");
  EXPECT_EQ(call("set_mod_enabled", R"({"path":"mods/core.jar","enabled":false})").payload,
            "ce mod n'est pas facultatif");
  // Only the capital S differs from the real path: paths are compared by exact case.
  EXPECT_EQ(call("set_mod_enabled", R"({"path":"mods/Shader.jar","enabled":false})").payload,
            "ce mod n'est pas facultatif");
  game.running = true;
  EXPECT_EQ(call("set_mod_enabled", R"({"path":"mods/shader.jar","enabled":false})").payload,
            "fermez le jeu avant de changer les mods");
  game.running = false;
  // Switching off renames the file, so its content stays on disk and can come back without a
  // download.
  ASSERT_EQ(call("set_mod_enabled", R"({"path":"mods/shader.jar","enabled":false})").payload, "null");
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar"));
  EXPECT_EQ(text_of(root / "mods/shader.jar.disabled"), "v1");
  EXPECT_NE(call("optional_mods", "{}").payload.find(R"("enabled":false)"), std::string::npos);

  // Unchanged digest: nothing fetched. New digest: fetched, then disabled again.
  const auto before = world.server.requests_to("/cdn/mods/shader.jar").size();
  ASSERT_TRUE(install(root).ok);
  EXPECT_EQ(world.server.requests_to("/cdn/mods/shader.jar").size(), before);
  auto shader_v2 = world.cdn_file("mods/shader.jar", "v2");
  shader_v2.optional_json = optional_info;
  publish("1.1.0", {shader_v2, world.cdn_file("mods/core.jar", "core")});
  ASSERT_TRUE(install(root).ok);
  // The update must not leave an active copy beside the disabled one, or the game would load a mod
  // that the player switched off.
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar"));
  EXPECT_EQ(text_of(root / "mods/shader.jar.disabled"), "v2");

  ASSERT_EQ(call("set_mod_enabled", R"({"path":"mods/shader.jar","enabled":true})").payload, "null");
  EXPECT_EQ(text_of(root / "mods/shader.jar"), "v2");
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar.disabled"));
  // The record has to forget the choice as well, otherwise the next update would disable the mod
  // again.
  EXPECT_TRUE(record().disabled.empty());
}

// The file on disk carries the ".disabled" suffix while the record lists the plain path. An update
// that drops the mod has to remove the suffixed copy too, along with both record entries.
TEST_F(ModCommands, ADroppedOptionalModLeavesNoDisabledCopyBehind) {
  accept();
  auto shader = world.cdn_file("mods/shader.jar", "v1");
  shader.optional_json = optional_info;
  publish("1.0.0", {shader});
  const fs::path root = games / "game";
  ASSERT_TRUE(install(root).ok);
  ASSERT_EQ(call("set_mod_enabled", R"({"path":"mods/shader.jar","enabled":false})").payload, "null");
  publish("1.1.0", {world.cdn_file("mods/core.jar", "core")});
  ASSERT_TRUE(install(root).ok);
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar"));
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar.disabled"));
  const auto saved = record();
  EXPECT_TRUE(saved.disabled.empty());
  EXPECT_FALSE(saved.files.contains("mods/shader.jar"));
  EXPECT_EQ(call("remove_foreign_mods", "{}").payload, "[]");
}

// What another operation does to the record while optional_mods fetches the manifest.
enum class Meanwhile { running, moved, uninstalled };

// A record with an empty optional list makes optional_mods fetch the manifest to fill it. The fake
// server uses that request to let another operation act between the command's first look at the
// record and its save.
TEST_F(ModCommands, FillingTheOptionalListNeverSavesOverAnotherOperation) {
  accept();
  auto shader = world.cdn_file("mods/shader.jar", "v1");
  shader.optional_json = optional_info;
  const auto manifest = world.manifest("1.0.0", {shader});
  world.hub.publish(manifest);
  ASSERT_TRUE(install(games / "game").ok);
  const fs::path record_path = data / "VozudaDezuzud" / "install.json";
  auto without_list = record();
  without_list.optional.clear();

  for (const auto meanwhile : {Meanwhile::running, Meanwhile::moved, Meanwhile::uninstalled}) {
    // Each round changes or deletes the record, so the next one starts by writing it again.
    ASSERT_TRUE(install_record::save_install_record(record_path, without_list));
    // The outer optional is empty until the request arrives; the inner one is what
    // try_begin_operation returned. Keeping it out here holds the lease after the handler has
    // returned, until the reset below.
    std::optional<std::optional<core::OperationLease>> other;
    world.server.on("GET", "/v1/modpack/manifest", [&](const testing::FakeRequest&) {
      if (meanwhile == Meanwhile::running) other.emplace(core::try_begin_operation());
      if (meanwhile == Meanwhile::moved) {
        auto moved = without_list;
        moved.root = games / "moved";
        EXPECT_TRUE(install_record::save_install_record(record_path, moved));
      }
      if (meanwhile == Meanwhile::uninstalled) fs::remove(record_path);
      return testing::FakeResponse{.status = 200,
                                   .body = world.hub.key().envelope(testing::manifest_json(manifest)),
                                   .headers = {{"Content-Type", "application/json"}}};
    });
    const auto listed = call("optional_mods", "{}");
    // The player gets the list in all three cases, whether or not it could be saved.
    EXPECT_NE(listed.payload.find(R"("id":"shaders")"), std::string::npos) << listed.payload;
    other.reset();
    switch (meanwhile) {
      case Meanwhile::running:
        // While another operation holds the lease, the record must stay exactly as it was.
        EXPECT_EQ(record(), without_list);
        break;
      case Meanwhile::moved:
        // Saving the copy read before the fetch would bring the old root back.
        EXPECT_EQ(record().root, games / "moved");
        EXPECT_EQ(record().optional.size(), 1u) << "filled in the record as it is now";
        break;
      case Meanwhile::uninstalled:
        // Saving here would bring back the record of an installation that is gone.
        EXPECT_FALSE(fs::exists(record_path));
        break;
    }
  }
}

// A jar is foreign when the record does not list it. Such jars go to mods-retires, which is
// created only once there is something to move.
TEST_F(ModCommands, ForeignJarsAreMovedAside) {
  EXPECT_EQ(call("remove_foreign_mods", "{}").payload, no_install_text);
  accept();
  publish("1.0.0", {world.cdn_file("mods/core.jar", "core")});
  const fs::path root = games / "game";
  ASSERT_TRUE(install(root).ok);
  EXPECT_EQ(call("remove_foreign_mods", "{}").payload, "[]");
  EXPECT_FALSE(fs::exists(root / "mods-retires"));

  std::ofstream(root / "mods/b.jar") << "b";
  std::ofstream(root / "mods/a.jar") << "a";
  std::ofstream(root / "mods/readme.txt") << "r";
  // The content no longer matches, but the path is recorded, so this jar stays where it is.
  std::ofstream(root / "mods/core.jar") << "altered";
  fs::create_directories(root / "mods-retires");
  // Takes the name that a.jar will need. The newly moved file is expected to replace it.
  std::ofstream(root / "mods-retires/a.jar") << "older";
  // The names come back sorted, although b.jar was written first.
  EXPECT_EQ(call("remove_foreign_mods", "{}").payload, R"(["a.jar","b.jar"])");
  EXPECT_EQ(text_of(root / "mods-retires/a.jar"), "a");
  EXPECT_EQ(text_of(root / "mods-retires/b.jar"), "b");
  EXPECT_EQ(text_of(root / "mods/core.jar"), "altered");
  EXPECT_EQ(text_of(root / "mods/readme.txt"), "r");

  // A name that is not UTF-8 is shown replaced but moved by its own bytes.
  std::ofstream(root / "mods/caf\xe9.jar") << "c";
  // The lone byte e9 is not valid UTF-8, so the JSON shows U+FFFD, whose bytes are ef bf bd.
  // Moving by that displayed name would look for a file that does not exist.
  EXPECT_EQ(call("remove_foreign_mods", "{}").payload, "[\"caf\xef\xbf\xbd.jar\"]");
  EXPECT_EQ(text_of(root / "mods-retires/caf\xe9.jar"), "c");
  EXPECT_FALSE(fs::exists(root / "mods/caf\xe9.jar"));
}

}  // namespace
}  // namespace orvane::installation
