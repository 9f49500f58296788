/*
 * Tests the JSON format of the modpack manifest and of the versions list. The manifest tests read
 * one full document and compare its members, then vary a small valid one built by manifest_with to
 * find which changes make it unreadable. The list test reads entries, writes them back, and pins
 * the exact text. Failed reads return a message that gives the position of the faulty member.
 */
#include "modpack/manifest.hpp"

#include <gtest/gtest.h>

namespace orvane::modpack {
namespace {

using install_record::FileCategory;

// A manifest with one file; `file_extra` and `top_extra` are spliced into the file entry and
// the top-level object (each starting with a comma when not empty).
std::string manifest_with(const std::string& top_extra, const std::string& file_extra = "",
                          const std::string& min_ram = "4096", const std::string& category = "\"mod\"") {
  // Memory and category are inserted as raw JSON, so "-1" becomes a number and a category has to
  // carry its own quotes. The extras come last in their objects, so an extra "version" or "path"
  // repeats a member that was already read.
  return R"({"version":"1.2.0","minecraft":"1.21.1","neoforge":"21.1.77","min_ram_mb":)" + min_ram +
         R"(,"files":[{"path":"mods/a.jar","url":"https://cdn.example/a.jar","size":3,"sha256":"AB12","category":)" +
         category + file_extra + "}]" + top_extra + "}";
}

TEST(ManifestFormat, ReadsEveryMember) {
  // Members stand in an unusual order, with version last, to show that reading does not depend on
  // it. The second file has no optional member, which must read as absent.
  const auto manifest = read_manifest(
      R"({"optimizer_rules":[{"id":"r","reason":"why","applies_up_to":"medium","action":{"type":"disable_mod","mod_id":"m"}}],
          "files":[{"path":"mods/o.jar","url":"https://x/o","size":18446744073709551615,"sha256":"aa","category":"mod",
                    "optional":{"id":"o","fr":{"name":"O"}}},
                   {"path":"config/c.toml","url":"https://x/c","size":0,"sha256":"bb","category":"config"}],
          "min_ram_mb":0,"neoforge_installer_sha256":"cafe","neoforge":"21.1.77","minecraft":"1.21.1","version":"1.2.0"})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "1.2.0");
  EXPECT_EQ(manifest->minecraft, "1.21.1");
  EXPECT_EQ(manifest->neoforge, "21.1.77");
  EXPECT_EQ(manifest->neoforge_installer_sha256, "cafe");
  EXPECT_EQ(manifest->min_ram_mb, 0U);
  ASSERT_EQ(manifest->files.size(), 2U);
  // This is 2^64 - 1, the largest unsigned 64-bit value. A reader that went through double or a
  // signed type would not return it exactly.
  EXPECT_EQ(manifest->files[0].size, 18446744073709551615ULL);
  ASSERT_TRUE(manifest->files[0].optional);
  EXPECT_EQ(manifest->files[0].optional->id, "o");
  EXPECT_EQ(manifest->files[1].category, FileCategory::config);
  EXPECT_FALSE(manifest->files[1].optional);
  ASSERT_EQ(manifest->optimizer_rules.size(), 1U);
  EXPECT_EQ(manifest->optimizer_rules[0].applies_up_to, platform::HardwareTier::medium);

  // Only files with an optional member are collected, so two files give one entry, which pairs the
  // file's path with its optional information.
  const auto mods = collect_optional_mods(manifest->files);
  ASSERT_EQ(mods.size(), 1U);
  EXPECT_EQ(mods[0].path, "mods/o.jar");
  EXPECT_EQ(mods[0].info, *manifest->files[0].optional);
}

TEST(ManifestFormat, AcceptsAndRefusesByTheMemberRules) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  const std::string rule = R"({"id":"r","reason":"x","applies_up_to":"low","action":{"type":"disable_mod","mod_id":"m"}})";
  // Absent and null differ by member: optimizer_rules may be left out but not null, whereas the
  // installer digest and optional accept null. Memory must be written as an integer, so 4096.0
  // fails although its value is whole. Unknown members are ignored, repeated ones are refused, and
  // after the document only blanks may follow.
  const Case cases[] = {
      {"without optimizer_rules", manifest_with(""), true},
      {"optimizer_rules null", manifest_with(R"(,"optimizer_rules":null)"), false},
      {"installer digest null", manifest_with(R"(,"neoforge_installer_sha256":null)"), true},
      {"optional null", manifest_with("", R"(,"optional":null)"), true},
      {"optional without id", manifest_with("", R"(,"optional":{"fr":{}})"), false},
      {"optional id not a string", manifest_with("", R"(,"optional":{"id":1})"), false},
      {"extra members", manifest_with(R"(,"extra":[1])", R"(,"mirror":"x")"), true},
      {"empty files", R"({"version":"1","minecraft":"m","neoforge":"n","min_ram_mb":1,"files":[]})", true},
      {"no files", R"({"version":"1","minecraft":"m","neoforge":"n","min_ram_mb":1})", false},
      {"no version", R"({"minecraft":"m","neoforge":"n","min_ram_mb":1,"files":[]})", false},
      {"negative memory", manifest_with("", "", "-1"), false},
      {"fractional memory", manifest_with("", "", "4096.5"), false},
      {"memory as a string", manifest_with("", "", "\"4096\""), false},
      {"memory as 4096.0", manifest_with("", "", "4096.0"), false},
      {"capital category", manifest_with("", "", "4096", "\"Mod\""), false},
      {"user_data category", manifest_with("", "", "4096", "\"user_data\""), true},
      {"size missing", R"({"version":"1","minecraft":"m","neoforge":"n","min_ram_mb":1,"files":[{"path":"p","url":"u","sha256":"s","category":"mod"}]})", false},
      {"repeated member", manifest_with(R"(,"version":"1.2.1")"), false},
      {"repeated file member", manifest_with("", R"(,"path":"x")"), false},
      {"trailing content", manifest_with("") + " {}", false},
      {"blanks around", "\n " + manifest_with("") + " \n", true},
      {"a valid rule", manifest_with(",\"optimizer_rules\":[" + rule + "]"), true},
      {"a rule that does not read", manifest_with(R"(,"optimizer_rules":[{"id":"r"}])"), false},
  };
  for (const auto& c : cases) {
    const auto manifest = read_manifest(c.text);
    // The reader's message is added only when the read failed, because a successful result holds
    // no error to print.
    EXPECT_EQ(manifest.has_value(), c.valid) << c.name << (manifest ? "" : ": " + manifest.error());
  }
}

TEST(ManifestFormat, ErrorNamesTheFaultyMember) {
  // Only the capital letter is wrong, so the message must lead to that category in the first file
  // and list the accepted spellings.
  const auto manifest = read_manifest(manifest_with("", "", "4096", "\"Mod\""));
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error(),
            "files[0].category: unknown variant string \"Mod\", expected one of `java`, `minecraft`, `loader`, `mod`, "
            "`config`, `user_data`");
}

TEST(VersionsList, KeepsTheHubOrderAndDefaultsNotes) {
  // The version 1.3.0 appears twice and both entries stay, in the order sent. Missing notes become
  // an empty string, and the unknown member x is dropped.
  const auto list = read_versions_list(
      R"([{"version":"1.3.0","date":"2026-02-01","notes":"new","x":1},{"date":"2026-01-01","version":"1.2.0"},
          {"version":"1.3.0","date":"again"}])");
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(*list, (std::vector<VersionInfo>{{"1.3.0", "2026-02-01", "new"}, {"1.2.0", "2026-01-01", ""},
                                             {"1.3.0", "again", ""}}));
  // Writing uses the fixed order version, date, notes whatever order was read, and includes notes
  // even when empty. The text therefore differs from the input but reads back to the same list.
  EXPECT_EQ(write_versions_list(*list),
            R"([{"version":"1.3.0","date":"2026-02-01","notes":"new"},{"version":"1.2.0","date":"2026-01-01","notes":""},)"
            R"({"version":"1.3.0","date":"again","notes":""}])");

  struct Case {
    const char* text;
    bool valid;
  };
  // Notes may be missing but not null. An empty list is valid, while empty text is not a JSON
  // document and fails.
  const Case cases[] = {
      {"[]", true},
      {R"([{"version":"1"}])", false},
      {R"([{"version":"1","date":"d","notes":null}])", false},
      {R"([{"version":"1","date":"d","date":"e"}])", false},
      {R"({"versions":[]})", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_versions_list(c.text).has_value(), c.valid) << c.text;
  EXPECT_EQ(write_versions_list({}), "[]");
}

}  // namespace
}  // namespace orvane::modpack
