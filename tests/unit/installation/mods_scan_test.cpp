/*
 * Checks how the jars in the mods folder are compared with the install record, and how the answers
 * to an attestation request are read. The scan returns the names of added and altered jars
 * together with a report holding the name and digest of every jar it saw. The scan tests build a
 * mods folder and a record by hand, and each file covers one rule. The last test parses short JSON
 * answers and needs no folder.
 */
#include "installation/mods_scan.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/digest.hpp"
#include "fakes/test_dirs.hpp"
#include "launch/attestation_answer.hpp"

namespace orvane::installation {
namespace {

namespace fs = std::filesystem;
using install_record::FileCategory;

std::string uppercase(std::string text) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class ModsScanTest : public ::testing::Test {
 protected:
  // The mods folder must exist already. Otherwise the stream fails to open and nothing is written,
  // without any error.
  void put(const std::string& name, const std::string& content) { std::ofstream(root / "mods" / name) << content; }

  testing::TempDir root;
  install_record::InstallRecord record = install_record::new_install_record(root.path());
};

TEST_F(ModsScanTest, SortsJarsIntoAddedAlteredAndIntact) {
  // Creates mods itself as well. The folder named like a jar must not be reported.
  fs::create_directories(root / "mods/sub.jar");
  put("intact.jar", "i");
  // The extension matches in any case, but the name must match exactly: the record has upper.jar,
  // so Upper.JAR counts as added.
  put("Upper.JAR", "u");
  put("altered.jar", "new");
  put("foreign.jar", "f");
  // Recorded as a config file below, not as a mod, so it counts as added although its digest is
  // right.
  put("config.jar", "c");
  put("off.jar.disabled", "d");
  put("notes.txt", "t");
  fs::create_symlink(root / "mods/intact.jar", root / "mods/link.jar");
  // Opening a pipe for reading blocks until a writer comes, so a scan that did not skip it would
  // hang.
  ASSERT_EQ(::mkfifo((root / "mods/pipe.jar").c_str(), 0644), 0);
  record.modpack_version = "1.2.0";
  // The recorded digest is in capitals and must still match.
  record.files["mods/intact.jar"] = {uppercase(common::sha256_hex("i")), FileCategory::mod};
  record.files["mods/upper.jar"] = {common::sha256_hex("u"), FileCategory::mod};
  record.files["mods/altered.jar"] = {common::sha256_hex("old"), FileCategory::mod};
  record.files["mods/config.jar"] = {common::sha256_hex("c"), FileCategory::config};
  // A recorded mod that is not on disk appears neither in the lists nor in the report.
  record.files["mods/missing.jar"] = {common::sha256_hex("m"), FileCategory::mod};

  auto scan = scan_mods_integrity(record);
  ASSERT_TRUE(scan) << scan.error().display();
  // Sorted by byte value, which puts capitals before small letters.
  EXPECT_EQ(scan->added, (std::vector<std::string>{"Upper.JAR", "config.jar", "foreign.jar", "link.jar"}));
  EXPECT_EQ(scan->altered, (std::vector<std::string>{"altered.jar"}));
  std::vector<std::string> names;
  for (const auto& mod : scan->report.mods) names.push_back(mod.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Upper.JAR", "altered.jar", "config.jar", "foreign.jar", "intact.jar",
                                             "link.jar"}));
  // Index 4 is intact.jar. The report carries the digest computed from the file, not the record's
  // capitals.
  EXPECT_EQ(scan->report.mods[4].sha256, common::sha256_hex("i"));
  EXPECT_EQ(scan->report.pack, "1.2.0");
}

// A missing folder asks the player to install again, a file in its place is an I/O error, and an
// empty folder is a valid result with nothing in it.
TEST_F(ModsScanTest, EmptyMissingAndUnreadableFolders) {
  auto missing = scan_mods_integrity(record);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "dossier mods introuvable, relancez l'installation");

  std::ofstream(root / "mods") << "a file";
  auto file = scan_mods_integrity(record);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind(), common::CommandError::Kind::io);

  fs::remove(root / "mods");
  fs::create_directories(root / "mods");
  auto empty = scan_mods_integrity(record);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->added.empty() && empty->altered.empty());
  EXPECT_EQ(integrity_report_to_json(empty->report), R"({"pack":"","mods":[]})");
  EXPECT_EQ(integrity_report_to_json({"1.0", {{"a\"b.jar", "ab"}}}),
            R"({"pack":"1.0","mods":[{"name":"a\"b.jar","sha256":"ab"}]})");
}

TEST(Attestation, ReadsBothAnswers) {
  EXPECT_EQ(launch::read_attest_ok(R"({"token":"t","extra":1})")->token, "t");
  EXPECT_FALSE(launch::read_attest_ok(R"({"token":1})"));
  // A repeated key is refused, while the unknown key above is ignored.
  EXPECT_FALSE(launch::read_attest_ok(R"({"token":"a","token":"b"})"));
  EXPECT_EQ(launch::read_attest_ok("not json").error().kind(), common::CommandError::Kind::json);

  // An explicit null reads the same as a field left out.
  const auto only = launch::read_attest_err(R"({"error":"banned","reason":null,"detail":null})");
  ASSERT_TRUE(only);
  EXPECT_EQ(only->error, "banned");
  EXPECT_FALSE(only->reason);
  EXPECT_FALSE(only->detail);
  // The detail may be any kind of JSON value and is kept as parsed.
  for (const std::string detail : {R"(["a","b"])", R"("x")", R"({"b":1,"a":2})", "3"}) {
    const auto read = launch::read_attest_err(R"({"error":"mods_modified","detail":)" + detail + "}");
    ASSERT_TRUE(read) << detail;
    EXPECT_EQ(*read->detail, common::Json::parse(detail));
  }
  EXPECT_FALSE(launch::read_attest_err(R"({"reason":"x"})"));
  // The reason may be absent or null, but not a number.
  EXPECT_FALSE(launch::read_attest_err(R"({"error":"x","reason":5})"));
}

}  // namespace
}  // namespace orvane::installation
