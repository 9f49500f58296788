/*
 * Helpers around a real fake_java process: one installs the program, the others poll the file
 * system or a condition, because the process runs on real time.
 */
#include "fakes/game_process.hpp"

#include <thread>

#include "common/files.hpp"

#ifndef FAKE_JAVA_PATH
#error "FAKE_JAVA_PATH names the fake_java program"
#endif

namespace orvane::testing {

namespace fs = std::filesystem;

fs::path install_fake_java(const fs::path& folder) {
  const fs::path java = folder / "runtime" / "bin" / "java";
  fs::create_directories(java.parent_path());
  fs::copy_file(FAKE_JAVA_PATH, java, fs::copy_options::overwrite_existing);
  // Replaces whatever mode the copy got, so the result is 0755 whatever the source file's mode.
  fs::permissions(java, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return java;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so it runs at least once even with a limit of 0.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

common::Json read_game_dump(const fs::path& path, std::chrono::milliseconds limit) {
  // Existence alone ends the wait; a timeout returns null without trying to read.
  if (!wait_until([&] { return fs::exists(path); }, limit)) return nullptr;
  auto text = common::read_file(path);
  return text ? common::Json::parse(*text) : common::Json();
}

}  // namespace orvane::testing
