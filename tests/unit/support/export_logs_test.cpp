#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "common/json_write.hpp"
#include "core/data_folder.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fixed_clock.hpp"
#include "fakes/test_dirs.hpp"
#include "install_record/record_store.hpp"
#include "support/support_commands.hpp"
#include "zip_entries.hpp"

namespace orvane::support {
namespace {

namespace fs = std::filesystem;

struct FixedTokens final : LauncherTokens {
  [[nodiscard]] std::vector<std::string> tokens() const override { return list; }
  std::vector<std::string> list;
};

// Each test runs in a process of its own (CTest), so the data folder is moved here.
class ExportLogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", (dirs / "config").c_str(), 1);
    register_support_commands(fake.app.commands, services);
  }

  core::CallOutcome call(const std::string& name) {
    const auto answer = fake.call(name, "{}");
    fake.tasks.run_all();
    EXPECT_TRUE(answer->answered);
    return answer->outcome;
  }

  void install_with_log(const std::string& text) {
    fs::create_directories(root / "logs");
    std::ofstream(root / "logs" / "latest.log") << text;
    ASSERT_TRUE(
        install_record::save_install_record(*core::install_json_path(), install_record::new_install_record(root)));
  }

  testing::TempDir dirs;
  fs::path root = dirs / "game";
  testing::FakeApp fake;
  testing::FixedClock clock{std::chrono::seconds(1'800'000'000)};
  launch::LastLaunch launches;
  SupportRequestSlot requests;
  FixedTokens tokens;
  std::vector<fs::path> revealed;
  bool shown = true;
  SupportServices services{
      .archive = {.clock = clock,
                  .launches = launches,
                  .downloads_folder = [this] { return std::optional<fs::path>(dirs / "Downloads"); },
                  .data_folder = core::app_data_dir},
      .requests = requests,
      .tokens = tokens,
      .reveal = [this](const fs::path& archive) {
        revealed.push_back(archive);
        return shown;
      }};
};

TEST_F(ExportLogs, NeedsAnInstallation) {
  EXPECT_EQ(call("export_logs").payload, "aucune installation");
  EXPECT_TRUE(revealed.empty());
}

TEST_F(ExportLogs, PacksTheInstallationOfTheRecordAndRevealsTheArchive) {
  install_with_log("token abcdefgh-current\n");
  fake.app.session.store(core::MinecraftSession{"Steve", "uuid-1", "abcdefgh-current"});
  const fs::path archive = dirs / "Downloads" / "orvane-journaux-1800000000.zip";
  // The answer says whether the file manager showed it: the page claims it only then.
  for (const bool opened : {true, false}) {
    shown = opened;
    const auto outcome = call("export_logs");
    ASSERT_TRUE(outcome.ok) << outcome.payload;
    common::OrderedJson expected;
    expected["path"] = archive.string();
    expected["shown"] = opened;
    EXPECT_EQ(outcome.payload, common::write_compact(expected));
  }
  EXPECT_EQ(revealed, (std::vector<fs::path>{archive, archive}));
}

TEST_F(ExportLogs, MasksEveryTokenTheLauncherHolds) {
  const std::string bridge_token(64, 'b');
  tokens.list = {"abcdefgh-current", bridge_token, "attestation-token-1"};
  install_with_log("session abcdefgh-current\nbridge 4242:" + bridge_token + "\nattested attestation-token-1\n");
  fake.app.session.store(core::MinecraftSession{"Steve", "uuid-1", "abcdefgh-current"});
  const auto outcome = call("export_logs");
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  const auto entries = read_zip(dirs / "Downloads" / "orvane-journaux-1800000000.zip");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].text, "session <masqué>\nbridge 4242:<masqué>\nattested <masqué>\n");
}

TEST_F(ExportLogs, ASecondExportWhileOneRunsIsRefused) {
  install_with_log("log\n");
  std::optional<common::Result<std::string>> second;
  services.reveal = [this, &second](const fs::path&) {
    std::thread([&] { second = export_logs(fake.app, services); }).join();
    return true;
  };
  const auto first = export_logs(fake.app, services);
  ASSERT_TRUE(first) << first.error().display();
  ASSERT_TRUE(second && !*second);
  EXPECT_EQ((*second).error().display(), export_running_text);
  EXPECT_TRUE(export_logs(fake.app, services)) << "the next export runs once the first is over";
}

TEST_F(ExportLogs, TakeSupportRequestAnswersThePendingRequestOnce) {
  requests.store(SupportRequest{12});
  EXPECT_EQ(call("take_support_request").payload, R"({"ticket":12})");
  EXPECT_EQ(call("take_support_request").payload, "null");
}

}  // namespace
}  // namespace orvane::support
