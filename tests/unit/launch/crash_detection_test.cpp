/*
 * Checks when a finished game counts as crashed and what is told about it. The fixture gives each
 * of its tests a temporary folder with crash-reports in it; report() writes files dated relative
 * to one launch time, and launch() records that time, without which no crash is detected. The
 * summary rules are tested apart, on plain text.
 */
#include "launch/crash_detection.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/test_dirs.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Summary = std::vector<std::string>;

class CrashDetection : public ::testing::Test {
 protected:
  CrashDetection() { fs::create_directories(dir / "crash-reports"); }

  // A report written `offset` after the launch time.
  void report(const std::string& name, const std::string& text, fs::file_time_type::duration offset) {
    const fs::path path = dir / "crash-reports" / name;
    // The temporary stream closes at the end of this statement; were it still open, a later flush
    // could replace the modification time set next.
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, launch_file_time + offset);
  }
  void launch() { launches.record(dir.path(), to_launch_time(launch_file_time)); }

  testing::TempDir dir;
  fs::file_time_type launch_file_time = fs::file_time_type::clock::now() - 1h;
  LastLaunch launches;
};

TEST_F(CrashDetection, WhenAnEventIsRaised) {
  EXPECT_FALSE(detect_game_crash(1, launches)) << "no launch recorded";
  launch();
  EXPECT_FALSE(detect_game_crash(0, launches));
  EXPECT_FALSE(detect_game_crash(std::nullopt, launches));
  const auto crash = detect_game_crash(1, launches);
  ASSERT_TRUE(crash);
  EXPECT_EQ(game_crash_json(*crash), R"({"code":1,"report":null,"summary":[]})");
  const auto signalled = detect_game_crash(-1073741819, launches);
  EXPECT_EQ(game_crash_json(*signalled), R"({"code":-1073741819,"report":null,"summary":[]})");

  report("crash-old.txt", "Description: old\n", -1s);
  report("crash-caps.TXT", "Description: caps\n", 5s);
  EXPECT_FALSE(detect_game_crash(0, launches)) << "an older report and another extension are ignored";

  // Offset 0 is the edge: a report dated exactly at the launch counts, one from a second earlier
  // does not. It makes a crash even of exit code 0.
  report("crash-new.txt", "---- Minecraft Crash Report ----\nDescription: Rendering overlay\n", 0s);
  const auto with_report = detect_game_crash(0, launches);
  ASSERT_TRUE(with_report);
  EXPECT_EQ(game_crash_json(*with_report), R"({"code":0,"report":"crash-new.txt","summary":["Rendering overlay"]})");
}

TEST_F(CrashDetection, TheNewestReportIsNamed) {
  launch();
  // The newest file is neither the first nor the last, by name or by order of writing, so a pick
  // by either would fail.
  report("crash-a.txt", "Description: a", 2s);
  report("crash-b.txt", "Description: b", 3s);
  report("crash-c.txt", "Description: c", 1s);
  const auto crash = detect_game_crash(std::nullopt, launches);
  ASSERT_TRUE(crash);
  EXPECT_EQ(crash->report, "crash-b.txt");
  EXPECT_EQ(crash->code, std::nullopt);
  EXPECT_EQ(crash->summary, Summary{"b"});
}

TEST_F(CrashDetection, AMissingFolderIsLikeNoReport) {
  fs::remove(dir / "crash-reports");
  launch();
  EXPECT_FALSE(pick_crash_report(dir.path(), to_launch_time(launch_file_time)));
  EXPECT_FALSE(detect_game_crash(0, launches));
}

TEST(CrashSummary, Rules) {
  const std::string accented = std::string(150, 'e') + std::string("é") + std::string(249, 'x');  // 400 characters
  struct Case {
    std::string text;
    Summary summary;
  };
  // Lines are trimmed, blank ones are skipped, and the summary ends with the first line of text
  // after the description. A byte that is not valid UTF-8 empties the whole summary. The long line
  // is cut at 300 characters, not bytes: 150 + 1 + 149.
  const Case cases[] = {
      {"x\n\t Description: Ticking entity \r\n\r\n  java.lang.NullPointerException: boom  \n\tat a.b\n",
       {"Ticking entity", "java.lang.NullPointerException: boom"}},
      {"Description:", {""}},
      {"Description: last line\n", {"last line"}},
      {"Description: a\n   \n", {"a"}},
      {"description: lower\n", {}},
      {"no label\n", {}},
      {"Description: ok\n\xff\n", {}},
      {"Description: long\n" + accented, {"long", accented.substr(0, 150) + "é" + std::string(149, 'x')}},
  };
  for (const auto& c : cases) EXPECT_EQ(crash_summary(c.text), c.summary) << c.text;
}

}  // namespace
}  // namespace orvane::launch
