#pragma once
// What the desktop shell's tests share: a data folder of their own, an application with a
// recording host and the shell's commands, one 1920 by 1080 monitor whose work area ends
// above a 40-pixel bar at the bottom.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/files.hpp"
#include "desktop/desktop_commands.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::desktop {

class ShellTest : public ::testing::Test {
 protected:
  // Each test runs in a process of its own (CTest), so the data folder is moved here.
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", dirs.path().c_str(), 1);
    register_desktop_commands(fake.app.commands);
    fake.host.monitor_list = {core::Monitor{"", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0}};
  }

  [[nodiscard]] std::filesystem::path data_file(const std::string& name) const { return dirs / "VozudaDezuzud" / name; }
  void write_data_file(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(dirs / "VozudaDezuzud");
    std::ofstream(data_file(name), std::ios::binary) << text;
  }
  // The file's content, or "<absent>".
  [[nodiscard]] std::string data_file_text(const std::string& name) const {
    auto text = common::read_file(data_file(name));
    return text ? *text : "<absent>";
  }

  testing::TempDir dirs;
  testing::FakeApp fake;
};

}  // namespace orvane::desktop
