/*
 * Drives the commands that list, switch and clean up mods, on a game installed from a fake server.
 * The tests publish a version, install it, call a command, then compare its answer with the files
 * on disk and the install record. A mod that is switched off stays on disk under its name plus
 * `.disabled` and is noted in the record, and later installs have to respect both.
 */
#include "lib/mod_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "lib/install_run.hpp"
#include "unit/lib/install_fixture.hpp"

namespace orvane::lib {
namespace {

using ModCommands = InstallFixture;

// French comes before English and the name before the description, the reverse of the sorted
// answer expected from `optional_mods`.
constexpr const char* optional_info =
    R"({"id":"shaders","fr":{"name":"Ombres","description":"d"},"en":{"name":"Shadows"}})";

TEST_F(ModCommands, OptionalModsSwitchOffAndStayOffThroughAnUpdate) {
  accept();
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
  // The path is compared with its case, so `Shader.jar` does not name the optional mod
  // `shader.jar`.
  EXPECT_EQ(call("set_mod_enabled", R"({"path":"mods/Shader.jar","enabled":false})").payload,
            "ce mod n'est pas facultatif");
  // The same request succeeds once the game is closed, so the running game is the only reason for
  // this refusal.
  game.running = true;
  EXPECT_EQ(call("set_mod_enabled", R"({"path":"mods/shader.jar","enabled":false})").payload,
            "fermez le jeu avant de changer les mods");
  game.running = false;
  ASSERT_EQ(call("set_mod_enabled", R"({"path":"mods/shader.jar","enabled":false})").payload, "null");
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar"));
  EXPECT_EQ(text_of(root / "mods/shader.jar.disabled"), "v1");
  EXPECT_NE(call("optional_mods", "{}").payload.find(R"("enabled":false)"), std::string::npos);

  // Unchanged digest: nothing fetched. New digest: fetched, then disabled again.
  const auto before = world.server.requests_to("/cdn/mods/shader.jar").size();
  ASSERT_TRUE(install(root).ok);
  // The installer has to recognise the `.disabled` copy as the published file; looking only for
  // the plain name would fetch it again.
  EXPECT_EQ(world.server.requests_to("/cdn/mods/shader.jar").size(), before);
  auto shader_v2 = world.cdn_file("mods/shader.jar", "v2");
  shader_v2.optional_json = optional_info;
  publish("1.1.0", {shader_v2, world.cdn_file("mods/core.jar", "core")});
  ASSERT_TRUE(install(root).ok);
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar"));
  EXPECT_EQ(text_of(root / "mods/shader.jar.disabled"), "v2");

  ASSERT_EQ(call("set_mod_enabled", R"({"path":"mods/shader.jar","enabled":true})").payload, "null");
  EXPECT_EQ(text_of(root / "mods/shader.jar"), "v2");
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar.disabled"));
  // Switching back on must clear the entry in the record as well as rename the file, or the next
  // install would switch the mod off again.
  EXPECT_TRUE(record().disabled.empty());
}

TEST_F(ModCommands, ADroppedOptionalModLeavesNoDisabledCopyBehind) {
  accept();
  auto shader = world.cdn_file("mods/shader.jar", "v1");
  shader.optional_json = optional_info;
  publish("1.0.0", {shader});
  const fs::path root = games / "game";
  ASSERT_TRUE(install(root).ok);
  ASSERT_EQ(call("set_mod_enabled", R"({"path":"mods/shader.jar","enabled":false})").payload, "null");
  // Version 1.1.0 no longer lists the shader, so its disabled copy, its record entry and its
  // switched-off state must all go.
  publish("1.1.0", {world.cdn_file("mods/core.jar", "core")});
  ASSERT_TRUE(install(root).ok);
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar"));
  EXPECT_FALSE(fs::exists(root / "mods/shader.jar.disabled"));
  const auto saved = record();
  EXPECT_TRUE(saved.disabled.empty());
  EXPECT_FALSE(saved.files.contains("mods/shader.jar"));
  EXPECT_EQ(call("remove_foreign_mods", "{}").payload, "[]");
}

TEST_F(ModCommands, ForeignJarsAreMovedAside) {
  EXPECT_EQ(call("remove_foreign_mods", "{}").payload, no_install_text);
  accept();
  publish("1.0.0", {world.cdn_file("mods/core.jar", "core")});
  const fs::path root = games / "game";
  ASSERT_TRUE(install(root).ok);
  EXPECT_EQ(call("remove_foreign_mods", "{}").payload, "[]");
  // The folder for removed mods appears only when there is something to move.
  EXPECT_FALSE(fs::exists(root / "mods-retires"));

  std::ofstream(root / "mods/b.jar") << "b";
  std::ofstream(root / "mods/a.jar") << "a";
  std::ofstream(root / "mods/readme.txt") << "r";
  // This jar is in the record, so it is not foreign even with other content: the path decides, not
  // the digest.
  std::ofstream(root / "mods/core.jar") << "altered";
  fs::create_directories(root / "mods-retires");
  // An older file of the same name in the target folder is replaced, as the text `a` read below
  // shows.
  std::ofstream(root / "mods-retires/a.jar") << "older";
  // The names come back sorted, although `b.jar` was written first; the text file is no jar and
  // stays where it is.
  EXPECT_EQ(call("remove_foreign_mods", "{}").payload, R"(["a.jar","b.jar"])");
  EXPECT_EQ(text_of(root / "mods-retires/a.jar"), "a");
  EXPECT_EQ(text_of(root / "mods-retires/b.jar"), "b");
  EXPECT_EQ(text_of(root / "mods/core.jar"), "altered");
  EXPECT_EQ(text_of(root / "mods/readme.txt"), "r");
}

}  // namespace
}  // namespace orvane::lib
