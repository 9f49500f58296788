/*
 * Feeds short JSON texts to the readers of version files, version lists, asset indexes, runtime
 * catalogues and runtime manifests, and checks which texts read and what the results hold. Table
 * tests cover acceptance, with version_with producing a version file that differs from a good one
 * in a single member. The other tests read one document and look at its values, above all at what
 * an absent, null or empty member turns into. The tests share no state, so they can run in any
 * order.
 */
#include "minecraft/metadata.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::minecraft {
namespace {

// A version file with one member replaced by `member` (a "name": value text) or, when the
// value part is empty, removed.
std::string version_with(const std::string& name, const std::string& value) {
  // Values are raw JSON text, so a string has to bring its own quotes. The array order is also the
  // order of the members in the result.
  const std::pair<std::string, std::string> members[] = {
      {"id", R"("1.21.1")"},
      {"assetIndex", R"({"id":"17","sha1":"ab","url":"https://x/17.json","totalSize":1})"},
      {"downloads", R"({"client":{"sha1":"cd","url":"https://x/c.jar","size":3},"server":{"sha1":"ef","url":"u"}})"},
      {"javaVersion", R"({"component":"java-runtime-delta","majorVersion":21})"},
      {"libraries",
       R"([{"name":"a:b:1","downloads":{"artifact":{"path":"a/b.jar","sha1":"01","url":"https://x/b"}}}])"},
  };
  std::string text = "{";
  for (const auto& [key, standard] : members) {
    // A name that matches no key leaves all five standard values in place, which is how the "none"
    // case gets the unchanged file.
    const std::string& chosen = key == name ? value : standard;
    if (chosen.empty()) continue;
    // Anything longer than the opening brace means a member was already written, so the comma
    // stays right even when the first member, id, is the one removed.
    if (text.size() > 1) text += ",";
    text += "\"" + key + "\":" + chosen;
  }
  // The leading comma relies on at least one member standing before it. That holds because a call
  // can drop only the one member it names.
  return text + R"(,"mainClass":"net.minecraft.client.main.Main"})";
}

TEST(MojangMetadata, VersionFilesReadOnlyWithTheirRequiredMembers) {
  struct Case {
    const char* member;
    const char* value;
    bool reads;
  };
  // The value is spliced in unparsed, so the last case yields "id":"a","id":"b" and tests a
  // repeated member. Null is refused for libraries itself but accepted for the downloads and rules
  // of one library. An artifact with a url but no sha1 fails the file, as does a rule without an
  // action.
  const Case cases[] = {
      {"none", "", true},
      {"javaVersion", "", false},
      {"downloads", R"({"server":{"sha1":"a","url":"b"}})", false},
      {"libraries", "", false},
      {"libraries", "null", false},
      {"libraries", "[]", true},
      {"libraries", R"([{"name":"no downloads"}])", true},
      {"libraries", R"([{"downloads":{}}])", true},
      {"libraries", R"([{"downloads":null,"rules":null}])", true},
      {"libraries", R"([{"downloads":{"artifact":{"url":"u"}}}])", false},
      {"libraries", R"([{"rules":[{"os":{"name":"linux"}}]}])", false},
      {"libraries", R"([{"rules":[{"action":"allow","os":{"name":7}}]}])", false},
      {"assetIndex", R"({"id":"17","sha1":"ab"})", false},
      {"id", "17", false},
      {"id", R"("a","id":"b")", false},
  };
  for (const auto& c : cases) {
    const std::string text = version_with(c.member, c.value);
    EXPECT_EQ(read_version_json(text).has_value(), c.reads) << text;
  }
}

TEST(MojangMetadata, VersionFileMembersReadAsGiven) {
  // The three libraries stand for null rules, an empty rule list, and an artifact without a path
  // next to a real rule.
  auto version = read_version_json(version_with(
      "libraries",
      R"([{"rules":null},{"rules":[]},{"downloads":{"artifact":{"sha1":"s","url":"u"}},"rules":[{"action":"allow","os":{"arch":"x86"}}]}])"));
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(version->id, "1.21.1");
  EXPECT_EQ(version->asset_index.url, "https://x/17.json");
  EXPECT_EQ(version->client.sha1, "cd");
  EXPECT_EQ(version->java_component, "java-runtime-delta");
  ASSERT_EQ(version->libraries.size(), 3u);
  // Null rules read as absent, while [] reads as a present, empty list. The two must stay apart
  // because rules_allow accepts a library without rules and refuses one with an empty list.
  EXPECT_FALSE(version->libraries[0].rules.has_value());
  ASSERT_TRUE(version->libraries[1].rules.has_value());
  EXPECT_TRUE(version->libraries[1].rules->empty());
  ASSERT_TRUE(version->libraries[2].artifact.has_value());
  EXPECT_FALSE(version->libraries[2].artifact->path.has_value());
  EXPECT_EQ(version->libraries[2].rules->at(0).os->arch, "x86");
}

TEST(MojangMetadata, WholeDocumentsFailOnOneBadEntry) {
  struct Case {
    const char* what;
    // The readers return different result types, so each lambda reduces its own to a bool and
    // std::function lets one table hold all four.
    std::function<bool(std::string_view)> reads;
    const char* text;
    bool valid;
  };
  const auto list = [](std::string_view t) { return read_version_manifest(t).has_value(); };
  const auto index = [](std::string_view t) { return read_asset_index(t).has_value(); };
  const auto catalogue = [](std::string_view t) { return read_runtime_catalogue(t).has_value(); };
  const auto manifest = [](std::string_view t) { return read_runtime_manifest(t).has_value(); };
  // Several refused texts hold a good entry beside the bad one: version "a" is complete, but "b"
  // lacks its url, and the whole list fails. A runtime file of the unknown type "pipe" is
  // accepted, whereas an entry with no type is not.
  const Case cases[] = {
      {"list", list, R"({"latest":{},"versions":[{"id":"a","url":"u","type":"release"}]})", true},
      {"list", list, R"({"versions":[{"id":"a","url":"u"},{"id":"b"}]})", false},
      {"list", list, R"({"versions":[{"url":"u","id":"a","url":"v"}]})", false},
      {"index", index, R"({"objects":{}})", true},
      {"index", index, R"({"objects":{"a/b.png":{"hash":"h","size":3},"c":{"size":1,"hash":"h"}}})", true},
      {"index", index, R"({"objects":{"a":{"hash":"h"},"b":{"size":1}}})", false},
      {"index", index, R"({"objects":[]})", false},
      {"catalogue", catalogue, R"({"linux":{"java-runtime-delta":[]},"gamecore":{}})", true},
      {"catalogue", catalogue,
       R"({"linux":{"c":[{"manifest":{"url":"u","sha1":"s"}}]},"mac-os":{"c":[{"version":{}}]}})", false},
      {"manifest", manifest, R"({"files":{"bin":{"type":"directory"},"lib/x":{"type":"link"},"odd":{"type":"pipe"}}})",
       true},
      {"manifest", manifest, R"({"files":{"bin/java":{"type":"file","downloads":{"lzma":{"sha1":"a","url":"b"}}}}})",
       false},
      {"manifest", manifest, R"({"files":{"bin/java":{"type":"file","executable":"yes"}}})", false},
      {"manifest", manifest, R"({"files":{"bin/java":{}}})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.reads(c.text), c.valid) << c.what << ": " << c.text;
}

TEST(MojangMetadata, RuntimeCatalogueGivesTheFirstEntryOfAPlatformAndComponent) {
  // "delta" occurs twice under linux and once under windows-x64, so a lookup that ignored the
  // platform or took the last entry would return another url.
  auto catalogue = read_runtime_catalogue(
      R"({"linux":{"delta":[{"manifest":{"url":"first"}},{"manifest":{"url":"second"}}],"empty":[]},
          "windows-x64":{"delta":[{"manifest":{"url":"win"}}]}})");
  ASSERT_TRUE(catalogue) << catalogue.error();
  ASSERT_NE(catalogue->find("linux", "delta"), nullptr);
  EXPECT_EQ(catalogue->find("linux", "delta")->manifest_url, "first");
  EXPECT_EQ(catalogue->find("windows-x64", "delta")->manifest_url, "win");
  // An empty list, an unknown component and an unknown platform all give a null pointer, so
  // callers have one case to test before using the entry.
  EXPECT_EQ(catalogue->find("linux", "empty"), nullptr);
  EXPECT_EQ(catalogue->find("linux", "gamma"), nullptr);
  EXPECT_EQ(catalogue->find("mac-os", "delta"), nullptr);
}

TEST(MojangMetadata, RuntimeFilesDefaultToNotExecutable) {
  // Only bin/java states executable. The entry for lib/a leaves it out and must read as false, and
  // the link without a target still reads, with target left empty.
  auto manifest = read_runtime_manifest(
      R"({"files":{"bin/java":{"type":"file","executable":true,"downloads":{"raw":{"sha1":"a","url":"b","size":1}}},
                   "lib/a":{"type":"file","downloads":{"raw":{"sha1":"c","url":"d"}}},
                   "lib/l":{"type":"link"}}})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_TRUE(manifest->files.at("bin/java").executable);
  EXPECT_EQ(manifest->files.at("bin/java").raw->url, "b");
  EXPECT_FALSE(manifest->files.at("lib/a").executable);
  EXPECT_FALSE(manifest->files.at("lib/l").target.has_value());
}

}  // namespace
}  // namespace orvane::minecraft
