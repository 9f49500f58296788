/*
 * Checks validate_manifest on manifests built in memory, without any JSON or network. The helper
 * entry makes a file that passes unless the test gives it a bad path or address, so a refusal can
 * be traced to that one value. The messages matter as much as the refusals, since they name the
 * offending path.
 */
#include "modpack/manifest_checks.hpp"

#include <gtest/gtest.h>

namespace orvane::modpack {
namespace {

RemoteFile entry(std::string path, std::string url = "https://cdn.example/f") {
  return RemoteFile{.path = std::move(path), .url = std::move(url), .size = 1, .sha256 = "aa",
                    .category = install_record::FileCategory::mod, .optional = std::nullopt};
}

common::Status check(std::vector<RemoteFile> files) {
  Manifest manifest;
  manifest.files = std::move(files);
  return validate_manifest(manifest);
}

TEST(ManifestChecks, PathsThatCouldLeaveTheFolderAreRefused) {
  struct Case {
    std::string path;
    bool accepted;
  };
  // A leading slash, a leading "./" and a colon further in, as in a:b.jar, are accepted here. A
  // drive prefix such as C:, a double slash at the start, any backslash and a ".." segment are
  // not. The name ..a.jar passes because the segment is longer than two dots.
  const Case cases[] = {
      {"mods/a.jar", true},         {"config/x/y.toml", true},  {"/mods/a.jar", true},  {"./mods/a.jar", true},
      {"mods/a:b.jar", true},       {"C:/x", false},            {"C:x", false},         {"c:\\x", false},
      {"../x", false},              {"mods/../x", false},       {"mods/..", false},     {"\\\\server\\x", false},
      {"//server/share/x", false},  {"mods\\a.jar", false},     {"", false},            {"mods/a\tb.jar", false},
      {std::string("a\0b", 3), false}, {"mods/..a.jar", true},
  };
  for (const auto& c : cases) {
    const auto result = check({entry(c.path)});
    EXPECT_EQ(result.has_value(), c.accepted) << c.path;
    if (!c.accepted) {
      EXPECT_EQ(result.error().display(), "chemin invalide dans le manifest: " + c.path);
    }
  }
}

TEST(ManifestChecks, AddressMustBeHttpsExactly) {
  for (const char* url : {"http://cdn.example/a.jar", "HTTPS://cdn.example/a.jar", "ftp://x", ""}) {
    const auto result = check({entry("mods/a.jar", url)});
    ASSERT_FALSE(result) << url;
    EXPECT_EQ(result.error().display(), "URL non sécurisée dans le manifest: mods/a.jar");
  }
}

TEST(ManifestChecks, FirstRefusedEntryIsNamed) {
  // The third entry is bad as well, but checking stops at the second, so its path is the one
  // reported.
  const auto result = check({entry("mods/ok.jar"), entry("mods/plain.jar", "http://x"), entry("../late")});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "URL non sécurisée dans le manifest: mods/plain.jar");
  // The path of an entry is checked before its address.
  const auto both = check({entry("../x", "http://x")});
  EXPECT_EQ(both.error().display(), "chemin invalide dans le manifest: ../x");
}

}  // namespace
}  // namespace orvane::modpack
