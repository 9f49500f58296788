#include "social/vanish.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "common/files.hpp"
#include "fakes/accounts_world.hpp"
#include "fakes/fifo.hpp"
#include "fakes/test_dirs.hpp"
#include "install_record/record_store.hpp"
#include "core/data_folder.hpp"

namespace orvane::social {
namespace {

// Each test runs in a process of its own (CTest), so the environment may be changed here.
class Vanish : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1); }

  void install() {
    install_record::InstallRecord record;
    record.root = home / "game";
    ASSERT_TRUE(install_record::save_install_record(*core::install_json_path(), record));
  }
  void write_vanish(std::string_view content) {
    common::AtomicWriteOptions options;
    options.create_parents = true;
    ASSERT_TRUE(common::write_file_atomic(vanish_file(), content, options));
  }
  [[nodiscard]] std::filesystem::path vanish_file() const { return home / "game" / "vozudadezuzud" / "vanish.json"; }

  testing::TempDir home;
  testing::AccountsWorld world;
};

TEST_F(Vanish, WithoutInstallationBothAreFalseAndTheSwitchIsRefused) {
  EXPECT_EQ(world.run("vanish_choice").payload, R"({"admin":false,"enabled":false})");
  EXPECT_EQ(world.run("set_vanish", R"({"enabled":true})").payload, "aucune installation");
  install();
  EXPECT_EQ(world.run("vanish_choice").payload, R"({"admin":false,"enabled":false})");
  EXPECT_EQ(world.run("set_vanish", R"({"enabled":true})").payload, "réservé aux admins");
  EXPECT_FALSE(std::filesystem::exists(vanish_file().parent_path()));
}

TEST_F(Vanish, ReadsTheFileAndSwitchesOnlyForAnAdmin) {
  install();
  struct Case {
    const char* file;
    const char* read;
    bool admin;
  };
  const Case cases[] = {
      {R"({"enabled":true})", R"({"admin":false,"enabled":true})", false},
      {R"( {"admin":true} )", R"({"admin":true,"enabled":false})", true},
      {R"({"admin":"true"})", R"({"admin":false,"enabled":false})", false},
      {R"({"admin":true,"admin":true})", R"({"admin":false,"enabled":false})", false},
      {"", R"({"admin":false,"enabled":false})", false},
  };
  for (const auto& c : cases) {
    write_vanish(c.file);
    EXPECT_EQ(world.run("vanish_choice").payload, c.read) << c.file;
    const auto switched = world.run("set_vanish", R"({"enabled":true})");
    EXPECT_EQ(switched.payload, c.admin ? R"({"admin":true,"enabled":true})" : "réservé aux admins") << c.file;
    EXPECT_EQ(*common::read_file(vanish_file()), c.admin ? R"({"admin":true,"enabled":true})" : c.file);
  }
}

TEST_F(Vanish, AWriteKeepsOnlyTheTwoMembers) {
  install();
  write_vanish(R"({"enabled":true,"admin":true,"note":"staff"})");
  EXPECT_EQ(world.run("set_vanish", R"({"enabled":false})").payload, R"({"admin":true,"enabled":false})");
  EXPECT_EQ(*common::read_file(vanish_file()), R"({"admin":true,"enabled":false})");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vanish_file().parent_path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
}

// A FIFO in its place once kept the command waiting for good, and the exit waiting on it.
TEST_F(Vanish, AnythingButASmallRegularFileReadsAsNoChoiceWithoutWaiting) {
  install();
  const std::string admin = R"({"admin":true})";
  const std::string large = admin + std::string(64 * 1024, ' ');
  const auto fifo = [this] { testing::make_fifo(vanish_file()); };
  const auto folder = [this] { std::filesystem::create_directories(vanish_file()); };
  const auto too_large = [&] { write_vanish(large); };
  for (const auto& place :
       {std::function<void()>(fifo), std::function<void()>(folder), std::function<void()>(too_large)}) {
    place();
    std::string choice;
    std::string switched;
    EXPECT_TRUE(testing::returns_despite_fifo(
        [&] {
          choice = world.run("vanish_choice").payload;
          switched = world.run("set_vanish", R"({"enabled":true})").payload;
        },
        {vanish_file()}));
    EXPECT_EQ(choice, R"({"admin":false,"enabled":false})");
    EXPECT_EQ(switched, "réservé aux admins");
    std::filesystem::remove_all(vanish_file());
  }
  write_vanish(admin + std::string(60 * 1024, ' '));
  EXPECT_EQ(world.run("vanish_choice").payload, R"({"admin":true,"enabled":false})");
}

TEST_F(Vanish, AnUnreadableInstallRecordIsReportedBySetVanish) {
  std::filesystem::create_directories(core::install_json_path()->parent_path());
  ASSERT_TRUE(common::write_file_atomic(*core::install_json_path(), "{"));
  EXPECT_EQ(world.run("vanish_choice").payload, R"({"admin":false,"enabled":false})");
  EXPECT_TRUE(world.run("set_vanish", R"({"enabled":true})").payload.starts_with("json: "));
}

}  // namespace
}  // namespace orvane::social
