/*
 * Tests reading version profiles, first from text and then from files under a root folder. The
 * text tests settle which members may be missing or null and how deep a document may nest. The
 * file tests write profiles where version_profile_path points, read them back by id, and check
 * that failures carry the right kind and message. Ids that are not plain names have to be refused
 * by both the path function and the reader.
 */
#include "minecraft/version_profile.hpp"

#include <gtest/gtest.h>

#include "common/files.hpp"
#include "fakes/fake_https_server.hpp"
#include "fakes/fake_mojang.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::minecraft {
namespace {

TEST(VersionProfiles, ReadWithTheirDefaultsAndRefuseNullWhereADefaultStands) {
  struct Case {
    const char* text;
    bool reads;
  };
  // Null is accepted for inheritsFrom, mainClass, assetIndex and arguments, but refused for
  // libraries and jvm, which read as empty lists when left out. A library needs a name, and its
  // artifact reads with a url alone. Game arguments may be JSON of any shape, such as 1, [2] or
  // null.
  const Case cases[] = {
      {R"({"inheritsFrom":"1.21.1","mainClass":"m"})", true},
      {R"({"arguments":{"game":["a"]}})", true},
      {R"({"arguments":{"game":["a"],"jvm":null}})", false},
      {R"({"libraries":null})", false},
      {R"({"inheritsFrom":null,"mainClass":null,"assetIndex":null,"arguments":null})", true},
      {R"({"assetIndex":{"sha1":"x"}})", false},
      {R"({"libraries":[{"downloads":{}}]})", false},
      {R"({"libraries":[{"name":"a:b:1","downloads":null},{"name":"c:d:2","downloads":{"artifact":{"url":"u"}}}]})",
       true},
      {R"({"arguments":{"game":[1,[2],{"rules":[],"value":"x"},null]}})", true},
      {R"({"mainClass":"a","mainClass":"b"})", false},
      {R"([])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_version_profile_text(c.text).has_value(), c.reads) << c.text;

  auto minimal = read_version_profile_text(R"({"inheritsFrom":"1.21.1","mainClass":"m"})");
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->inherits_from, "1.21.1");
  EXPECT_FALSE(minimal->asset_index.has_value());
  EXPECT_FALSE(minimal->arguments.has_value());
  EXPECT_TRUE(minimal->libraries.empty());

  auto game_only = read_version_profile_text(R"({"arguments":{"game":["--demo"]}})");
  ASSERT_TRUE(game_only);
  EXPECT_EQ(game_only->arguments->game.size(), 1u);
  EXPECT_TRUE(game_only->arguments->jvm.empty());
}

TEST(VersionProfiles, ArgumentsNestedFarTooDeepAreRefused) {
  // Read naively, keeping these arguments would copy 200,000 levels and exhaust the stack.
  std::string text = R"({"arguments":{"game":)";
  // Brackets are balanced, so the text is well formed and only its depth can be the reason for
  // refusal.
  for (int i = 0; i < 200'000; ++i) text += "[";
  for (int i = 0; i < 200'000; ++i) text += "]";
  text += "}}";
  const auto version = read_version_profile_text(text);
  ASSERT_FALSE(version.has_value());
  EXPECT_EQ(version.error(), "document nested deeper than 256 levels");
}

TEST(VersionProfiles, ReadTheStoredVanillaFileAndReportWhatFails) {
  testing::FakeHttpsServer server;
  const testing::FakeMojang world(server, testing::FakeMojangOptions::small());
  testing::TempDir root;
  // The path comes from the same function the reader uses, so the test does not repeat the folder
  // layout.
  ASSERT_TRUE(common::write_file_atomic(*version_profile_path(root.path(), "1.21.1"), world.version_file.dump(2),
                                        {.create_parents = true}));
  auto vanilla = read_version_profile(root.path(), "1.21.1");
  ASSERT_TRUE(vanilla) << vanilla.error().display();
  EXPECT_EQ(vanilla->main_class, "net.minecraft.client.main.Main");
  EXPECT_EQ(vanilla->asset_index->id, "17");
  ASSERT_FALSE(vanilla->libraries.empty());
  EXPECT_EQ(vanilla->libraries.front().path, "org/example/plain/1.0/plain-1.0.jar");

  // Nothing was written for this id, so the failure comes from opening the file and has the io
  // kind, not a JSON error.
  auto missing = read_version_profile(root.path(), "neoforge-21.1.77");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), common::CommandError::Kind::io);

  ASSERT_TRUE(common::write_file_atomic(*version_profile_path(root.path(), "bad"), R"({"libraries":[{}]})",
                                        {.create_parents = true}));
  auto bad = read_version_profile(root.path(), "bad");
  ASSERT_FALSE(bad);
  // The message names the position in the document, here the first library, after the prefix that
  // marks a JSON failure.
  EXPECT_EQ(bad.error().display(), "json: libraries[0]: missing field `name`");
}

TEST(VersionProfiles, RefuseIdsThatAreNotPlainNamesBeforeTouchingAFile) {
  testing::TempDir dir;
  const auto root = dir / "games" / "main";
  // A readable profile where "../../x" would lead from the versions folder.
  std::filesystem::create_directories(root / "versions");
  // With the id "../../x" the folder part leads from games/main/versions to games/x, and the file
  // part "../../x.json" climbs from there to x.json in the temporary folder. Both folders must
  // exist for the system to resolve the dots. Without the id check the read would therefore
  // succeed, and this test would notice.
  std::filesystem::create_directories(dir / "games" / "x");
  ASSERT_TRUE(common::write_file_atomic(dir / "x.json", R"({"mainClass":"outside"})"));

  // The explicit length 3 keeps the zero byte in the last id, which would otherwise shrink to the
  // valid id "x".
  const std::string refused[] = {
      "", ".", "..", "../../x", "a/b", "/etc/passwd", "a\\b", "C:x", "x\n", "x\x7f", std::string("x\0y", 3)};
  for (const auto& id : refused) {
    const std::string expected = "io: Invalid argument: " + id;
    auto path = version_profile_path(root, id);
    ASSERT_FALSE(path) << id;
    EXPECT_EQ(path.error().display(), expected);
    auto profile = read_version_profile(root, id);
    ASSERT_FALSE(profile) << id;
    EXPECT_EQ(profile.error().display(), expected);
  }
  // Two dots are refused only as a whole name. At the start or end of a longer name they are
  // ordinary characters.
  for (const std::string id : {"1.21.1", "neoforge-21.1.77", "..x", "x.."})
    EXPECT_EQ(*version_profile_path(root, id), root / "versions" / id / (id + ".json"));
}

}  // namespace
}  // namespace orvane::minecraft
