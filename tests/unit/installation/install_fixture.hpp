/*
 * Sets up what the tests of the installation commands share: temporary folders, a fake server
 * world, a fake app, and services that record what they are asked to do. The constructor points
 * the environment at the temporary data folder, fills in the services and then registers the
 * commands with them. Tests go through call(), which runs a command by name together with the
 * tasks it queued. Those that install for real use accept() and publish() before install().
 */
#pragma once
// A fake world, a data folder and recording services for the tests of the installation
// commands.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/files.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fake_pack_world.hpp"
#include "fakes/fake_sleeper.hpp"
#include "fakes/test_dirs.hpp"
#include "install_record/record_store.hpp"
#include "installation/install_commands.hpp"
#include "installation/mod_commands.hpp"
#include "installation/move_install.hpp"
#include "installation/uninstall.hpp"
#include "legal/legal.hpp"

namespace orvane::installation {

namespace fs = std::filesystem;

class RecordingTelemetry final : public core::TelemetrySink {
 public:
  void queue_event(std::string_view event, std::optional<std::string> detail,
                   std::optional<std::string> pack) override {
    // A missing detail or pack is written as "-", so an event x with neither is recorded as
    // "x|-|-".
    events.push_back(std::string(event) + "|" + detail.value_or("-") + "|" + pack.value_or("-"));
  }
  std::vector<std::string> events;
};

class RecordingOpener final : public platform::FolderOpener {
 public:
  [[nodiscard]] common::Status open_folder(const fs::path& folder) const override {
    opened.push_back(folder);
    // The folder is recorded before a refusal is returned, so refused attempts show up in opened
    // too.
    if (refusal.empty()) return {};
    return common::fail_message(refusal);
  }
  mutable std::vector<fs::path> opened;
  std::string refusal;
};

// Every failure to read gives "<absent>", not just a missing file.
inline std::string text_of(const fs::path& path) {
  auto text = common::read_file(path);
  return text ? *text : "<absent>";
}

// Each test runs in a process of its own (CTest): the data folder and the fake Java's
// variables are set per test.
class InstallFixture : public ::testing::Test {
 protected:
  InstallFixture() {
    ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
    ::setenv("FAKE_JAVA_RECORD", (data / "java-calls.jsonl").c_str(), 1);
    // Values inherited from the surrounding environment would change how the fake Java behaves.
    for (const char* name : {"FAKE_JAVA_INSTALLER_EXIT", "FAKE_JAVA_INSTALLER_LINES", "FAKE_JAVA_NO_PROFILE"})
      ::unsetenv(name);
    world.use_in_settings();
    services.telemetry = &telemetry;
    services.sleeper = &sleeper;
    services.platform = &platform::linux_platform();
    services.opener = &opener;
    register_install_commands(app.app.commands, services);
    register_mod_commands(app.app.commands, services);
    register_uninstall_command(app.app.commands, services);
    register_move_commands(app.app.commands, services);
  }

  void accept() {
    // A failing ASSERT in a helper leaves only the helper. The test that called it goes on.
    ASSERT_TRUE(legal::accept_legal({"v1", "fr", {legal::AcceptedDoc{"cgu", std::string(64, 'a'), 1}}},
                                    common::system_wall_clock()));
  }

  // Publishes `version` with `files` as the newest manifest.
  void publish(std::string version, std::vector<testing::FakePackFile> files) {
    world.hub.publish(world.manifest(std::move(version), std::move(files)));
  }

  core::CallOutcome call(const std::string& name, const std::string& arguments) {
    auto answer = app.call(name, arguments);
    // Commands may answer from a queued task, so the outcome is read only after the queue has run.
    app.tasks.run_all();
    EXPECT_TRUE(answer->answered);
    return answer->outcome;
  }
  core::CallOutcome install(const fs::path& dir, const std::string& version = "null") {
    // The version is inserted as raw JSON: the default is the literal null, and a real version
    // must bring its own quotes. The folder is not escaped either.
    return call("install_or_update", R"({"installDir":")" + dir.string() + R"(","version":)" + version + "}");
  }

  [[nodiscard]] install_record::InstallRecord record() const {
    auto loaded = install_record::load_install_record(data / "VozudaDezuzud" / "install.json");
    EXPECT_TRUE(loaded && *loaded);
    // After a failed load the test is already marked as failed, and an empty record avoids reading
    // a value that is not there.
    return loaded && *loaded ? **loaded : install_record::InstallRecord{};
  }

  [[nodiscard]] std::vector<std::string> pack_events() const {
    std::vector<std::string> events;
    // Stays true from the first payload that names the loader, so that event and all later ones
    // are returned, even those that do not name it.
    bool from_loader = false;
    for (const auto& [name, payload] : app.host.events()) {
      EXPECT_EQ(name, "install-progress");
      from_loader = from_loader || payload.find("NeoForge") != std::string::npos;
      if (from_loader) events.push_back(payload);
    }
    return events;
  }

  // Members are destroyed in reverse order, so the two folders outlive everything declared below
  // them.
  testing::TempDir data;
  testing::TempDir games;
  testing::FakePackWorld world{FAKE_JAVA_PATH};
  testing::FakeApp app;
  RecordingTelemetry telemetry;
  testing::SwitchedGame game;
  RecordingOpener opener;
  testing::RecordingSleeper sleeper;
  // Declared after game because its initializer uses it.
  InstallServices services{.game = game};
};

}  // namespace orvane::installation
