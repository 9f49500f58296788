// Every file the launcher reads in its data folder, put there as anything but a regular file
// within its cap: each reader answers that file's unreadable case at once, never waiting on a
// FIFO (the main thread reads several of them) nor reading a flood.
#include "core/data_folder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "common/json_write.hpp"
#include "core/data_file.hpp"
#include "core/window_records.hpp"
#include "desktop/desktop_settings.hpp"
#include "desktop/notifier.hpp"
#include "fakes/fifo.hpp"
#include "fakes/test_dirs.hpp"
#include "fakes/unreadable_file.hpp"
#include "install_record/record_store.hpp"
#include "legal/legal.hpp"
#include "telemetry/consent_settings.hpp"

namespace orvane::assembly {
namespace {

namespace fs = std::filesystem;

struct DataFile {
  std::string name;
  std::string record;  // content that reads as something other than the unreadable case
  std::size_t max_bytes;
  std::function<std::string()> read;  // what the launcher makes of the file
  std::string unreadable;             // ... when it cannot read it
  std::string valid;                  // ... when it holds `record`
};

std::string desktop_settings() { return common::write_compact(desktop::to_json(desktop::load_desktop_settings())); }

std::string main_window_x() {
  core::WindowRecords records(core::windows_json_path);
  const auto x = records.find("main").x;
  return x ? std::to_string(*x) : "no place";
}

std::string legal_version() {
  const auto record = legal::read_legal_record();
  return record ? record->version : "no acceptance";
}

std::string telemetry_asked() { return telemetry::load_telemetry_settings().asked ? "asked" : "not asked"; }

std::string install_root() {
  auto record = install_record::load_install_record(*core::install_json_path());
  if (!record) return record.error().kind() == common::CommandError::Kind::io ? "io error" : record.error().display();
  return *record ? (*record)->root.string() : "no installation";
}

std::vector<DataFile> data_files() {
  const std::string defaults =
      R"({"close_to_tray":false,"notifications":true,"social":false,"monitor":null,"opening_simple":false})";
  const std::string notifications_off =
      R"({"close_to_tray":false,"notifications":false,"social":false,"monitor":null,"opening_simple":false})";
  const std::string install_id(32, 'a');
  return {
      {"desktop.json", R"({"notifications":false})", core::small_record_max_bytes, desktop_settings, defaults,
       notifications_off},
      {"windows.json", R"({"main":{"x":5,"y":6}})", core::small_record_max_bytes, main_window_x, "no place", "5"},
      {"notified.json", R"({"pack":"1.5.0","news":null})", core::small_record_max_bytes,
       [] { return desktop::seen_text(desktop::load_seen()); }, R"({"pack":null,"news":null})",
       R"({"pack":"1.5.0","news":null})"},
      {"legal.json", R"({"version":"v1","accepted_at":1})", core::small_record_max_bytes, legal_version,
       "no acceptance", "v1"},
      {"settings.json", R"({"telemetry":true,"install_id":")" + install_id + R"(","asked":true,"scope":2})",
       core::small_record_max_bytes, telemetry_asked, "not asked", "asked"},
      {"install.json", *install_record::install_record_text(install_record::new_install_record("/jeux/orvane")),
       install_record::install_json_max_bytes, install_root, "io error", "/jeux/orvane"},
  };
}

class DataFolderFiles : public ::testing::Test {
 protected:
  // Each test runs in a process of its own (CTest), so the data folder is moved here.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", dirs.path().c_str(), 1); }

  testing::TempDir dirs;
};

TEST_F(DataFolderFiles, AnythingButARegularFileWithinItsCapIsUnreadableAtOnce) {
  for (const auto& file : data_files()) {
    const fs::path path = dirs / "VozudaDezuzud" / file.name;
    for (const auto& unreadable : testing::unreadable_files(file.record, file.max_bytes)) {
      unreadable.put(path);
      std::string read;
      EXPECT_TRUE(testing::returns_despite_fifo([&] { read = file.read(); }, {path}))
          << file.name << " waited on a " << unreadable.kind;
      EXPECT_EQ(read, file.unreadable) << file.name << ": " << unreadable.kind;
      fs::remove_all(path);
    }
    testing::write_padded(path, file.record, file.max_bytes);
    EXPECT_EQ(file.read(), file.valid) << file.name << " at its cap";
    fs::remove(path);
  }
}

}  // namespace
}  // namespace orvane::assembly
