/*
 * Pins the install record's file format and the promises of loading and saving it. The tests save
 * or hand-write a file in a temporary folder, load it back and compare records, exact text or
 * error kinds. A missing file is a successful load without a record, bad content is a json error
 * and a failed read is an io error. Saves must replace the file whole or leave it untouched, even
 * when two threads save at once.
 */
#include "install_record/record_store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "common/files.hpp"
#include "fakes/test_dirs.hpp"
#include "install_record/install_paths.hpp"

namespace orvane::install_record {
namespace {

using common::CommandError;
using testing::TempDir;

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the caller goes on to load it.
void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The read result is dereferenced without a check, so this is for files the test knows to exist.
std::string contents(const std::filesystem::path& path) { return *common::read_file(path); }

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename().string());
  // Directory iteration has no fixed order; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

OptionalInfo info_of(const char* json) { return read_optional_info(common::Json::parse(json)); }

// The values exercise the writer: the root needs quotes and a backslash escaped and holds
// non-ASCII letters, the files are listed out of order, and the info object names "fr" before
// "en". Comparing with full_record_text then shows which parts get sorted, while owned_dirs keeps
// its given order.
InstallRecord full_record() {
  InstallRecord record = new_install_record("/home/joueur/Jeux/Orvane \"été\"\\x");
  record.modpack_version = "1.4.0";
  record.files = {{"mods/b.jar", {.sha256 = "bb", .category = FileCategory::mod}},
                  {"mods/A.jar", {.sha256 = "aa", .category = FileCategory::mod}},
                  {".orvane-install", {.sha256 = "", .category = FileCategory::loader}},
                  {"config/x.toml", {.sha256 = "cc", .category = FileCategory::config}}};
  record.owned_dirs = {"versions", "natives"};
  record.launch = LaunchInfo{.version_id = "neoforge-21.1.77", .java = "runtime/java-runtime-delta/bin/java"};
  record.optional = {
      {.path = "mods/b.jar", .info = info_of(R"({"id":"b","fr":{"name":"B","description":"d"},"en":{}})")}};
  record.disabled = {"mods/b.jar"};
  return record;
}

// The exact form of the file: every member, sorted keys and sets, nested info members by name.
constexpr const char* full_record_text = R"({
  "root": "/home/joueur/Jeux/Orvane \"été\"\\x",
  "modpack_version": "1.4.0",
  "files": {
    ".orvane-install": {
      "sha256": "",
      "category": "loader"
    },
    "config/x.toml": {
      "sha256": "cc",
      "category": "config"
    },
    "mods/A.jar": {
      "sha256": "aa",
      "category": "mod"
    },
    "mods/b.jar": {
      "sha256": "bb",
      "category": "mod"
    }
  },
  "owned_dirs": [
    "versions",
    "natives"
  ],
  "launch": {
    "version_id": "neoforge-21.1.77",
    "java": "runtime/java-runtime-delta/bin/java"
  },
  "optional": [
    {
      "path": "mods/b.jar",
      "info": {
        "id": "b",
        "en": {},
        "fr": {
          "description": "d",
          "name": "B"
        }
      }
    }
  ],
  "disabled": [
    "mods/b.jar"
  ]
})";

TEST(InstallRecordFile, IsWrittenInItsExactPrettyFormAndReadsBackEqual) {
  TempDir dir;
  const auto path = dir / "data" / "install.json";
  ASSERT_TRUE(save_install_record(path, full_record()));
  EXPECT_EQ(contents(path), full_record_text);
  const auto loaded = load_install_record(path);
  // A load has two layers: the outer value says whether reading worked, the inner one whether
  // there is a record. Both must hold before the double dereference below.
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ(**loaded, full_record());
}

// Members without a value are written out as null or as an empty container rather than left out,
// so a new record has the same seven members as a full one.
TEST(InstallRecordFile, NewRecordWritesEveryMember) {
  EXPECT_EQ(*install_record_text(new_install_record("/g")), R"({
  "root": "/g",
  "modpack_version": null,
  "files": {},
  "owned_dirs": [],
  "launch": null,
  "optional": [],
  "disabled": []
})");
}

TEST(InstallRecordFile, ReadsByTheRecordRules) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  // The braces are left off so that a case can append members before closing the object. "{" +
  // minimal + "}" gives {"root":"/g","files":{}}, the least that loads.
  const std::string minimal = R"("root":"/g","files":{})";
  // The accepted and refused cases pair up. modpack_version and launch may be null, but
  // owned_dirs, optional and disabled may be absent and not null. Unknown members are let through,
  // whereas a repeated member is refused at any depth shown here, even when both values are the
  // same.
  const Case cases[] = {
      {"minimal", "{" + minimal + "}", true},
      {"blanks around", " \n{" + minimal + "}\n", true},
      {"extra member", "{" + minimal + R"(,"future":[1])" + "}", true},
      {"null version and launch", "{" + minimal + R"(,"modpack_version":null,"launch":null)" + "}", true},
      {"category mod", R"({"root":"/g","files":{"m.jar":{"sha256":"","category":"mod"}}})", true},
      {"empty", "", false},
      {"truncated", "{" + minimal, false},
      {"not an object", "[]", false},
      {"no root", R"({"files":{}})", false},
      {"empty root", R"({"root":"","files":{}})", false},
      {"relative root", R"({"root":".","files":{}})", false},
      {"option-like root", R"({"root":"-v","files":{}})", false},
      {"no files", R"({"root":"/g"})", false},
      {"files as array", R"({"root":"/g","files":[]})", false},
      {"repeated member", "{" + minimal + R"(,"root":"/h")" + "}", false},
      {"repeated nested member", R"({"root":"/g","files":{"a":{"sha256":"","sha256":"","category":"mod"}}})", false},
      {"owned_dirs null", "{" + minimal + R"(,"owned_dirs":null)" + "}", false},
      {"optional null", "{" + minimal + R"(,"optional":null)" + "}", false},
      {"disabled null", "{" + minimal + R"(,"disabled":null)" + "}", false},
      {"capital category", R"({"root":"/g","files":{"m.jar":{"sha256":"","category":"Mod"}}})", false},
      {"unknown category", R"({"root":"/g","files":{"m.jar":{"sha256":"","category":"asset"}}})", false},
      {"entry without sha256", R"({"root":"/g","files":{"m.jar":{"category":"mod"}}})", false},
      {"launch without java", "{" + minimal + R"(,"launch":{"version_id":"v"})" + "}", false},
      {"optional info without id", "{" + minimal + R"(,"optional":[{"path":"m","info":{"fr":{}}}])" + "}", false},
      {"optional info not an object", "{" + minimal + R"(,"optional":[{"path":"m","info":"x"}])" + "}", false},
      {"version as number", "{" + minimal + R"(,"modpack_version":1)" + "}", false},
  };
  TempDir dir;
  const auto path = dir / "install.json";
  for (const auto& c : cases) {
    write(path, c.text);
    const auto loaded = load_install_record(path);
    if (c.valid) {
      EXPECT_TRUE(loaded && *loaded) << c.name;
    } else {
      // The error kind can be read only when the load failed, so this stops the test before the
      // next line asks for it.
      ASSERT_FALSE(loaded) << c.name;
      EXPECT_EQ(loaded.error().kind(), CommandError::Kind::json) << c.name;
    }
  }
}

TEST(InstallRecordFile, NormalisesWhatItReadsAtTheNextSave) {
  TempDir dir;
  const auto path = dir / "install.json";
  // This input has its members out of order, an unknown member, a duplicate in "disabled" and no
  // modpack_version. Loading accepts it, and the save below writes the usual form: the unknown
  // member is dropped, the duplicate is gone and the missing version becomes null.
  write(path, R"({"files":{},"future":true,"disabled":["b","a","b"],"root":"/g"})");
  auto loaded = load_install_record(path);
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ((*loaded)->disabled, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ((*loaded)->modpack_version, std::nullopt);
  ASSERT_TRUE(save_install_record(path, **loaded));
  const std::string saved = contents(path);
  EXPECT_EQ(saved.find("future"), std::string::npos);
  EXPECT_NE(saved.find("\"modpack_version\": null"), std::string::npos);
  EXPECT_NE(saved.find("\"disabled\": [\n    \"a\",\n    \"b\"\n  ]"), std::string::npos);
}

TEST(InstallRecordFile, MissingFileOrFolderIsNoInstallation) {
  TempDir dir;
  write(dir / "plain-file", "x");
  // The third path runs through a regular file, which the system reports differently from a
  // missing name. It must still count as no installation and not as a read error.
  for (const auto& path :
       {dir / "install.json", dir / "absent" / "install.json", dir / "plain-file" / "install.json"}) {
    const auto loaded = load_install_record(path);
    ASSERT_TRUE(loaded) << path;
    EXPECT_FALSE(*loaded) << path;
  }
  // Loading must not create anything: the folder "absent" is still not there afterwards.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"plain-file"});
}

TEST(InstallRecordFile, UnreadableFileIsAnIoError) {
  TempDir dir;
  // A folder in the record's place exists but cannot be read as a file, which separates this case
  // from a missing record.
  std::filesystem::create_directory(dir / "install.json");
  const auto loaded = load_install_record(dir / "install.json");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), CommandError::Kind::io);
}

TEST(InstallRecordFile, SaveCreatesTheDataFolder) {
  TempDir dir;
  const auto path = dir / "config" / "VozudaDezuzud" / "install.json";
  ASSERT_TRUE(save_install_record(path, new_install_record("/g")));
  // The single name also shows that the save left no temporary file beside the record.
  EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"install.json"});
}

TEST(InstallRecordFile, FailedSaveLeavesTheFileAsItWas) {
  TempDir dir;
  const auto path = dir / "install.json";
  ASSERT_TRUE(save_install_record(path, full_record()));

  // The byte ff cannot appear in UTF-8 text, so the record has no valid JSON form. The save
  // reports a json error and the earlier file stays as it was.
  const auto not_utf8 = save_install_record(path, new_install_record("/g/\xff"));
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error().kind(), CommandError::Kind::json);
  EXPECT_EQ(contents(path), full_record_text);

  // The rename cannot replace a folder: the save fails and leaves no temporary file.
  const auto folder_target = dir / "taken";
  // The inner folder makes the target non-empty, so no rename can take its place.
  std::filesystem::create_directories(folder_target / "inside");
  const auto blocked = save_install_record(folder_target, new_install_record("/g"));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind(), CommandError::Kind::io);
  // A temporary file left behind by the blocked save would show up here as a third name.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"install.json", "taken"}));

  // A data folder that cannot be created.
  const auto under_file = save_install_record(path / "install.json", new_install_record("/g"));
  ASSERT_FALSE(under_file);
  EXPECT_EQ(under_file.error().kind(), CommandError::Kind::io);
  EXPECT_EQ(contents(path), full_record_text);

  // A record the next load would refuse as too large: the installation would be locked out.
  InstallRecord huge = new_install_record("/g");
  // The number makes each key unique, since equal keys would collapse into one entry. With 1,000
  // letters in each of 8,000 keys, the names alone exceed 8,000,000 bytes.
  for (int i = 0; i < 8'000; ++i)
    record_file(huge, "config/" + std::to_string(i) + "/" + std::string(1'000, 'x'), {"", FileCategory::config});
  const auto too_large = save_install_record(path, huge);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().kind(), CommandError::Kind::json);
  EXPECT_EQ(contents(path), full_record_text);
}

TEST(InstallRecordFile, ConcurrentSavesNeverLeaveAMixedFile) {
  TempDir dir;
  const auto path = dir / "install.json";
  // The two records differ in every member, so a file mixed from both could not equal either of
  // them.
  const InstallRecord big = full_record();
  const InstallRecord small = new_install_record("/g");
  ASSERT_TRUE(save_install_record(path, big));

  auto saver = [&path](const InstallRecord& record) {
    // A failed assertion inside the lambda returns from the lambda only: it ends that thread's
    // loop and marks the test as failed, and the thread can still be joined.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(save_install_record(path, record));
  };
  // std::thread copies its arguments, so std::cref passes the records by reference. They are
  // declared before the threads and outlive them because both are joined below.
  std::thread first(saver, std::cref(big));
  std::thread second(saver, std::cref(small));
  for (int i = 0; i < 200; ++i) {
    const auto loaded = load_install_record(path);
    ASSERT_TRUE(loaded && *loaded) << (loaded ? "no record" : loaded.error().display());
    // Which save came last is open, so either record is right. What counts is that each load sees
    // one of them complete.
    EXPECT_TRUE(**loaded == big || **loaded == small);
  }
  first.join();
  second.join();
  // Checked after both joins, when no save is under way that could still own a temporary file.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"install.json"});
}

}  // namespace
}  // namespace orvane::install_record
