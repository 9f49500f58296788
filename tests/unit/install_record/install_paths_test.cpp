/*
 * Pins the path rules behind an install record. safe_join turns a relative path into one below the
 * root or refuses it, record_java_path shortens a Java path that lies below the root, and the
 * record helpers bring separators to one form so that two spellings of a file share one key.
 */
#include "install_record/install_paths.hpp"

#include <gtest/gtest.h>

namespace orvane::install_record {
namespace {

TEST(SafeJoin, KeepsPlainRelativePathsUnderTheRoot) {
  const std::filesystem::path root = "/games/pack";
  struct Case {
    const char* relative;
    const char* joined;
  };
  const Case cases[] = {
      {"mods/a.jar", "/games/pack/mods/a.jar"},
      {"config\\x.toml", "/games/pack/config/x.toml"},
      {"a/./b", "/games/pack/a/b"},
      {"a//b", "/games/pack/a/b"},
      {"mods/", "/games/pack/mods"},
      {"é/ü.jar", "/games/pack/é/ü.jar"},
      {"", "/games/pack"},
  };
  for (const auto& c : cases) {
    const auto joined = safe_join(root, c.relative);
    ASSERT_TRUE(joined) << c.relative;
    EXPECT_EQ(*joined, std::filesystem::path(c.joined)) << c.relative;
  }
}

TEST(SafeJoin, RefusesWhatCouldLeaveTheFolderOrIsNotAPlainPath) {
  // The length 11 counts the NUL: six characters, the NUL, then ".jar". Without it the string
  // would end at "mods/a", a path that is accepted.
  const std::string with_nul("mods/a\0.jar", 11);
  const std::string refused[] = {
      "C:x",        "C:/x",           "/x",      "\\x",           "./x",       "../x",     "a/../b",
      "mods/..",    "mods/a:b.jar",   "\\\\server\\share\\x",   "\\\\?\\C:\\x", "//./pipe", ".",
      with_nul,     "mods/a\n.jar",   "mods/\x7f",
  };
  for (const auto& relative : refused) EXPECT_FALSE(safe_join("/games/pack", relative)) << relative;
}

TEST(RecordPaths, JavaIsRecordedRelativeToTheRootWhenBelowIt) {
  struct Case {
    const char* root;
    const char* java;
    const char* text;
  };
  // Being below the root is decided by whole path components, so "/games/pack-old" does not count
  // as inside "/games/pack", and a path with ".." stays as given. The byte ff is not UTF-8 and is
  // recorded as the replacement character, ef bf bd.
  const Case cases[] = {
      {"/games/pack", "/games/pack/runtime/java-runtime-delta/bin/java", "runtime/java-runtime-delta/bin/java"},
      {"/games/pack/", "/games/pack/./runtime/bin/java", "runtime/bin/java"},
      {"/games/pack", "/games/pack-old/runtime/bin/java", "/games/pack-old/runtime/bin/java"},
      {"/games/pack", "/games/pack/../other/bin/java", "/games/pack/../other/bin/java"},
      {"/games/pack", "/usr/lib/jvm/bin/java", "/usr/lib/jvm/bin/java"},
      {"/games/pack", "/games/pack/rt/\xff/java", "rt/\xef\xbf\xbd/java"},
  };
  for (const auto& c : cases) EXPECT_EQ(record_java_path(c.root, c.java), c.text) << c.java;
}

TEST(RecordPaths, KeysUseSlashesAndStayUnique) {
  InstallRecord record = new_install_record("/games/pack");
  record_file(record, "config\\a.toml", {.sha256 = "1", .category = FileCategory::config});
  // The backslash key was stored as "config/a.toml", so this call replaces that entry and leaves
  // digest "2".
  record_file(record, "config/a.toml", {.sha256 = "2", .category = FileCategory::config});
  ASSERT_EQ(record.files.size(), 1U);
  EXPECT_EQ(record.files.at("config/a.toml").sha256, "2");

  forget_file(record, "mods/unknown.jar");
  EXPECT_EQ(record.files.size(), 1U);
  forget_file(record, "config\\a.toml");
  EXPECT_TRUE(record.files.empty());
}

TEST(RecordPaths, OwnedFoldersKeepFirstAdditionOrderAndCase) {
  InstallRecord record = new_install_record("/games/pack");
  // Five additions leave three folders: the second "logs" and "runtime/java" repeat earlier ones,
  // while "Logs" differs by case and is kept.
  for (const char* folder : {"logs", "runtime\\java", "logs", "Logs", "runtime/java"}) add_owned_dir(record, folder);
  EXPECT_EQ(record.owned_dirs, (std::vector<std::string>{"logs", "runtime/java", "Logs"}));
}

}  // namespace
}  // namespace orvane::install_record
