/*
 * Checks how an acceptance of the legal documents is validated, stored and read back. An accepted
 * record goes first to the history, as one compact JSON line, and then to legal.json, which holds
 * only the latest one in indented form. The install identifier passes from the stored record to
 * the next, so reading and accepting depend on each other. Every test works in a temporary
 * configuration folder, and the last one reaches the same code through the command dispatcher.
 */
#include "legal/legal.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fifo.hpp"
#include "fakes/fixed_clock.hpp"
#include "fakes/test_dirs.hpp"
#include "fakes/unreadable_file.hpp"

namespace orvane::legal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint64_t now = 1'750'000'000;
const std::string digest(64, 'a');

std::string read_text(const fs::path& path) {
  auto text = common::read_file(path);
  // The marker makes a failed comparison show that the file was missing, which an empty string
  // would hide.
  return text ? *text : "<absent>";
}

// The default time lies a minute in the past, so it is one that acceptance keeps unchanged.
AcceptedDoc doc(std::string id, std::string sha256 = digest, std::uint64_t at = now - 60) {
  return AcceptedDoc{std::move(id), std::move(sha256), at};
}

// Each test runs in a process of its own (CTest), so the data folder is moved here.
class LegalAcceptance : public ::testing::Test {
 protected:
  // The last argument replaces a value already set in the environment; without it the tests could
  // write into the real configuration folder of whoever runs them.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", dirs.path().c_str(), 1); }

  [[nodiscard]] common::Result<LegalRecord> accept(std::string version, std::string language,
                                                   std::vector<AcceptedDoc> documents) {
    // The namespace is needed because, inside the fixture, the plain name LegalAcceptance means
    // the fixture class itself.
    return accept_legal(legal::LegalAcceptance{std::move(version), std::move(language), std::move(documents)}, clock);
  }

  // `dirs` must stay declared before the two paths, since members are initialised in declaration
  // order and both paths are built from it.
  testing::TempDir dirs;
  testing::FixedClock clock{std::chrono::seconds(now)};
  fs::path legal_json = dirs / "VozudaDezuzud" / "legal.json";
  fs::path history = dirs / "VozudaDezuzud" / "legal-history.jsonl";
};

TEST_F(LegalAcceptance, RefusalsTouchNoFile) {
  struct Case {
    std::string version;
    std::string language;
    std::vector<AcceptedDoc> documents;
    std::string error;
  };
  // Each case breaks one rule: a version that is not blank, a short lower-case language, at least
  // one document, identifiers of 1 to 32 characters without a dot, and digests of 64 hexadecimal
  // digits. The last case shows that one bad document refuses the whole acceptance, even after a
  // good one.
  const Case cases[] = {
      {" \t ", "fr", {doc("cgu")}, "version des conditions manquante"},
      {"v1", "FR", {doc("cgu")}, "langue des conditions invalide"},
      {"v1", "", {doc("cgu")}, "langue des conditions invalide"},
      {"v1", "abcdefghi", {doc("cgu")}, "langue des conditions invalide"},
      {"v1", "fr", {}, "aucun document accepté"},
      {"v1", "fr", {doc(std::string(33, 'a'))}, "identifiant de document invalide"},
      {"v1", "fr", {doc("cgu.v2")}, "identifiant de document invalide"},
      {"v1", "fr", {doc("")}, "identifiant de document invalide"},
      {"v1", "fr", {doc("cgu", std::string(63, 'a'))}, "empreinte de document invalide"},
      {"v1", "fr", {doc("cgu", std::string(63, 'a') + "g")}, "empreinte de document invalide"},
      {"v1", "fr", {doc("cgu"), doc("rules", "xyz")}, "empreinte de document invalide"},
  };
  for (const auto& c : cases) {
    const auto result = accept(c.version, c.language, c.documents);
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error().display(), c.error);
  }
  // Not even the folder is created, so validation has to finish before anything touches the disk.
  EXPECT_FALSE(fs::exists(dirs / "VozudaDezuzud"));
}

TEST_F(LegalAcceptance, FirstAcceptanceWritesBothFilesExactly) {
  EXPECT_FALSE(read_legal_record());
  const std::string upper(64, 'F');
  // The three times cover the three outcomes. A time of 0 and one an hour ahead are both replaced
  // by the clock's 1750000000, while one a day old is kept: 1750000000 - 86400 = 1749913600. The
  // digest in capitals is stored in lower case, and the spaces around the version are kept as
  // given.
  const auto record = accept(
      " v1 ", "en", {doc("eula", upper, 0), doc("Cgu_2-x", digest, now + 3600), doc("rules", digest, now - 86400)});
  ASSERT_TRUE(record) << record.error().display();
  ASSERT_EQ(record->install_id.size(), 32U);

  const std::string id = record->install_id;
  const std::string f64(64, 'f');
  const std::string a64(64, 'a');
  const std::string compact = R"({"version":" v1 ","accepted_at":1750000000,"install_id":")" + id +
                              R"(","language":"en","documents":[{"id":"eula","sha256":")" + f64 +
                              R"(","accepted_at":1750000000},{"id":"Cgu_2-x","sha256":")" + a64 +
                              R"(","accepted_at":1750000000},{"id":"rules","sha256":")" + a64 +
                              R"(","accepted_at":1749913600}]})";
  // The newline ends the entry, so the next acceptance can be appended as a line of its own.
  EXPECT_EQ(read_text(history), compact + "\n");
  const auto stored = read_text(legal_json);
  EXPECT_TRUE(stored.starts_with("{\n  \"version\": \" v1 \",\n  \"accepted_at\": 1750000000,\n  \"install_id\": \""))
      << stored;
  EXPECT_NE(stored.back(), '\n');
  // Parsing keeps the order of the keys, so writing the indented file compactly again must give
  // the history line byte for byte.
  EXPECT_EQ(common::write_compact(common::OrderedJson::parse(stored)), compact);
}

TEST_F(LegalAcceptance, InstallIdIsKeptOnlyFromAWholeRecord) {
  const auto first = accept("v1", "fr", {doc("cgu")});
  const auto second = accept("v2", "fr", {doc("cgu")});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->install_id, first->install_id);
  std::ifstream lines(history);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) ++count;
  // The history gains a line at each acceptance, while legal.json is replaced.
  EXPECT_EQ(count, 2);

  // An identifier of 31 characters is not kept.
  ASSERT_TRUE(common::write_file_atomic(
      legal_json, R"({"version":"v2","accepted_at":5,"install_id":")" + std::string(31, 'c') + R"("})"));
  clock.at += 1s;
  const auto third = accept("v3", "fr", {doc("cgu")});
  ASSERT_TRUE(third);
  EXPECT_EQ(third->install_id.size(), 32U);
  EXPECT_NE(third->install_id, std::string(31, 'c'));
  // The history still holds the first identifier, yet it is not looked up there: once legal.json
  // has no usable one, a new one is made.
  EXPECT_NE(third->install_id, first->install_id);
}

TEST_F(LegalAcceptance, StoredRecordReadingRules) {
  fs::create_directories(legal_json.parent_path());
  // An absent `install_id` or `language` reads as empty text.
  struct Case {
    const char* json;
    bool valid;
    const char* install_id;
  };
  // `version` and `accepted_at` are required and unknown keys are ignored. A repeated known key, a
  // negative time, a document without its own time, a top-level array and cut-off text each make
  // the whole record unreadable.
  const Case cases[] = {
      {R"({"version":"v1","accepted_at":7})", true, ""},
      {R"({"version":"v1","accepted_at":7,"install_id":"x","documents":[],"extra":1})", true, "x"},
      {R"({"version":"v1"})", false, ""},
      {R"({"version":"v1","accepted_at":7,"accepted_at":8})", false, ""},
      {R"({"version":"v1","accepted_at":-7})", false, ""},
      {R"({"version":"v1","accepted_at":7,"documents":[{"id":"a","sha256":"b"}]})", false, ""},
      {R"([])", false, ""},
      {R"({"version":"v1","accepted_at":7)", false, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(common::write_file_atomic(legal_json, c.json));
    const auto record = read_legal_record();
    ASSERT_EQ(record.has_value(), c.valid) << c.json;
    if (!record) continue;
    // None of the cases gives a language, so each record that can be read must show it as empty.
    EXPECT_EQ(record->language, "");
    EXPECT_EQ(record->install_id, c.install_id);
  }
}

// A FIFO in place of the history once held the acceptance in its open for good.
TEST_F(LegalAcceptance, AHistoryThatIsNotARegularFileFailsAtOnceAndLeavesLegalJsonUnwritten) {
  for (const auto& unreadable : testing::unreadable_files("", 0)) {
    if (unreadable.kind == "oversized") continue;  // appending does not read
    unreadable.put(history);
    // The outer optional tells a call that never came back from one that returned an error, so the
    // check below tests both levels.
    std::optional<common::Result<LegalRecord>> result;
    EXPECT_TRUE(testing::returns_despite_fifo([&] { result = accept("v1", "fr", {doc("cgu")}); }, {history}))
        << unreadable.kind;
    ASSERT_TRUE(result && !*result) << unreadable.kind;
    EXPECT_EQ(result->error().kind(), common::CommandError::Kind::io) << unreadable.kind;
    // The history comes first, so its failure must stop the acceptance before legal.json claims
    // something the history lacks.
    EXPECT_FALSE(fs::exists(legal_json)) << unreadable.kind;
    // The next kind is put at the same path, so this one has to go first; remove_all also copes
    // with a folder.
    fs::remove_all(history);
  }
}

TEST_F(LegalAcceptance, CommandsThroughTheDispatcher) {
  testing::FakeApp fake;
  register_legal_commands(fake.app.commands);
  auto status = fake.call("legal_status", "{}");
  // Calls are queued as tasks, so the outcome holds an answer only after the queue has run.
  fake.tasks.run_all();
  EXPECT_EQ(status->outcome.payload, "null");

  // The key is spelled `acceptedAt` here, and the error names the argument, the position in the
  // list and the missing field.
  auto accepted = fake.call("legal_accept", R"({"version":"v1","language":"fr","documents":[{"id":"cgu","sha256":")" +
                                                digest + R"(","acceptedAt":1}]})");
  fake.tasks.run_all();
  EXPECT_FALSE(accepted->outcome.ok);
  EXPECT_EQ(accepted->outcome.payload,
            "invalid args `documents` for command `legal_accept`: [0]: missing field `accepted_at`");

  accepted = fake.call("legal_accept", R"({"version":"v1","language":"fr","documents":[{"id":"cgu","sha256":")" +
                                           digest + R"(","accepted_at":1}]})");
  fake.tasks.run_all();
  ASSERT_TRUE(accepted->outcome.ok) << accepted->outcome.payload;
  status = fake.call("legal_status", "{}");
  fake.tasks.run_all();
  // Status must return exactly the text that acceptance returned, so a caller can use either as
  // the current record.
  EXPECT_EQ(status->outcome.payload, accepted->outcome.payload);
}

}  // namespace
}  // namespace orvane::legal
