/*
 * Checks how the stored telemetry consent is read, saved and applied. The reading test passes file
 * texts directly to read_consent_settings. The fixture's tests point the configuration folder at a
 * temporary directory, then load and save real files and watch what a choice does to the events
 * and session record that a Telemetry object holds. The last test goes through the registered
 * commands and compares their JSON answers.
 */
#include "telemetry/consent_settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "common/files.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/test_dirs.hpp"
#include "telemetry/telemetry_commands.hpp"

namespace orvane::telemetry {
namespace {

namespace fs = std::filesystem;

const std::string id32 = "0123456789abcdef0123456789abcdef";

bool is_lower_hex_id(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(ConsentReading, EveryBadFileGivesDefaultsAndScopeDecidesConsent) {
  struct Case {
    std::optional<std::string> text;
    bool telemetry, asked;
    std::uint32_t scope;
    bool keeps_id;
  };
  // Unreadable JSON, a wrong type or a repeated key drops the whole record, while an unknown key
  // is ignored. A yes given under scope 1 counts as neither consent nor an answer, yet a no under
  // scope 1 still stands. An identifier one character short is replaced without losing the consent
  // beside it.
  const Case cases[] = {
      {std::nullopt, false, false, 0, false},
      {"not json", false, false, 0, false},
      {"[]", false, false, 0, false},
      {R"({"telemetry":"yes","install_id":")" + id32 + R"(","asked":true,"scope":2})", false, false, 0, false},
      {R"({"telemetry":true,"telemetry":true,"asked":true,"scope":2})", false, false, 0, false},
      {R"({"telemetry":true,"install_id":")" + id32 + R"(","asked":true,"scope":2,"extra":1})", true, true, 2, true},
      {R"({"telemetry":true,"install_id":")" + id32 + R"(","asked":true,"scope":1})", false, false, 1, true},
      {R"({"telemetry":false,"install_id":")" + id32 + R"(","asked":true,"scope":1})", false, true, 1, true},
      {R"({"telemetry":true,"install_id":")" + id32.substr(1) + R"(","asked":true,"scope":2})", true, true, 2, false},
      {R"({"install_id":"ÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀ"})", false, false, 0, true},
  };
  for (const auto& c : cases) {
    const auto settings = read_consent_settings(c.text);
    const std::string label = c.text.value_or("(no file)");
    EXPECT_EQ(settings.telemetry, c.telemetry) << label;
    EXPECT_EQ(settings.asked, c.asked) << label;
    EXPECT_EQ(settings.scope, c.scope) << label;
    if (c.keeps_id) {
      EXPECT_TRUE(settings.install_id == id32 || settings.install_id == "ÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀ") << label;
    } else {
      // A replacement identifier differs on each read, so only its shape can be checked.
      EXPECT_TRUE(is_lower_hex_id(settings.install_id)) << label;
    }
  }
  // Without a file two reads give two identifiers: nothing is stable until a choice has been
  // saved.
  EXPECT_NE(read_consent_settings(std::nullopt).install_id, read_consent_settings(std::nullopt).install_id);
}

class ConsentChoice : public ::testing::Test {
 protected:
  // Must run before any load or save, so that the tests use the temporary folder and not the
  // user's own configuration.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", dirs.path().c_str(), 1); }

  // Leaves one queued event and one session record. They are held apart, so queued_events() counts
  // 1 afterwards, not 2.
  void queue_two() {
    telemetry.queue_event("launch", std::nullopt, "1.0.0");
    telemetry.store_session_record(common::Json{{"duration_min", 5}});
  }

  testing::TempDir dirs;
  fs::path file = dirs / "VozudaDezuzud" / "settings.json";
  testing::QueuedTaskRunner tasks;
  // Consent is fixed to yes here whatever the settings file holds, so that queue_two can fill the
  // queue before any choice is saved.
  Telemetry telemetry{TelemetryServices{
      .consent = [] { return ConsentSettings{.telemetry = true, .install_id = "x", .asked = true, .scope = 2}; },
      .post = [](std::string) {},
      .os_name = "linux"}};
};

TEST_F(ConsentChoice, LoadingNeverWritesAndAChoiceIsSavedPrettyWithScopeTwo) {
  const auto first = load_telemetry_settings();
  EXPECT_FALSE(first.asked);
  EXPECT_FALSE(fs::exists(file));

  auto saved = save_telemetry_choice(telemetry, true, false);
  ASSERT_TRUE(saved) << saved.error().display();
  auto text = common::read_file(file);
  ASSERT_TRUE(text);
  // The exact text pins the key order, the two-space indent and the absence of a final line feed.
  EXPECT_EQ(*text, "{\n  \"telemetry\": true,\n  \"install_id\": \"" + saved->install_id +
                       "\",\n  \"asked\": true,\n  \"scope\": 2\n}");
  EXPECT_EQ(load_telemetry_settings(), *saved) << "the first save fixes the identifier";

  auto reset = save_telemetry_choice(telemetry, true, true);
  ASSERT_TRUE(reset);
  EXPECT_TRUE(reset->telemetry);
  EXPECT_NE(reset->install_id, saved->install_id);
  EXPECT_EQ(load_telemetry_settings().install_id, reset->install_id);
}

TEST_F(ConsentChoice, ARefusalEmptiesTheQueueAndTheRecordAFailedSaveKeepsThem) {
  queue_two();
  fs::create_directories(dirs / "VozudaDezuzud");
  ASSERT_EQ(::chmod((dirs / "VozudaDezuzud").c_str(), 0500), 0);
  // Root may write despite mode 0500, so the failing save is tried only where the folder really
  // refuses writes.
  const bool writable = ::access((dirs / "VozudaDezuzud").c_str(), W_OK) == 0;
  if (!writable) {
    auto failed = save_telemetry_choice(telemetry, false, false);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().display().starts_with("io: "));
    // A refusal that could not be stored must not drop what is pending: the queue is emptied only
    // once the save has succeeded.
    EXPECT_EQ(telemetry.queued_events(), 1u);
    EXPECT_TRUE(telemetry.has_session_record());
  }
  // Write access has to come back before the next save, which is expected to succeed.
  ASSERT_EQ(::chmod((dirs / "VozudaDezuzud").c_str(), 0700), 0);

  auto refused = save_telemetry_choice(telemetry, false, false);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->telemetry);
  // A refusal is an answer too, so it is stored as asked under the current scope.
  EXPECT_TRUE(refused->asked);
  EXPECT_EQ(refused->scope, 2u);
  EXPECT_EQ(telemetry.queued_events(), 0u);
  EXPECT_FALSE(telemetry.has_session_record());
}

TEST_F(ConsentChoice, SetTelemetryAnswersTheRecordInItsOrder) {
  testing::FakeApp fake;
  register_telemetry_commands(fake.app.commands, telemetry);
  const auto answer = fake.call("set_telemetry", R"({"enabled":true,"reset":false})")->outcome;
  ASSERT_TRUE(answer.ok) << answer.payload;
  // The identifier in the middle is random, so the payload is compared from both ends around it.
  EXPECT_TRUE(answer.payload.starts_with(R"({"telemetry":true,"install_id":")")) << answer.payload;
  EXPECT_TRUE(answer.payload.ends_with(R"(","asked":true,"scope":2})")) << answer.payload;
  EXPECT_EQ(fake.call("telemetry_settings", "{}")->outcome.payload, answer.payload);
}

}  // namespace
}  // namespace orvane::telemetry
