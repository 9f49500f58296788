#pragma once
// What the launcher remembers of the last start (`LastLaunch`) and what it tells the page
// when a game it watched ended badly: the exit code, the crash report the game wrote during
// the session, and a two-line summary of that report ("game-crashed").

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::launch {

// File times and launch times are compared at 100-nanosecond resolution.
using LaunchTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using LaunchTime = std::chrono::time_point<std::chrono::system_clock, LaunchTicks>;

[[nodiscard]] LaunchTime to_launch_time(std::chrono::system_clock::time_point time);
[[nodiscard]] LaunchTime to_launch_time(std::filesystem::file_time_type time);

// The game folder and the time of the last successful start; empty until the first one,
// never cleared. Read by crash detection and the support archive.
class LastLaunch {
 public:
  struct Value {
    std::filesystem::path game_folder;
    LaunchTime started;
  };
  void record(std::filesystem::path game_folder, LaunchTime started);
  [[nodiscard]] std::optional<Value> get() const;

 private:
  mutable std::mutex mutex_;
  std::optional<Value> value_;
};

// The process's own.
[[nodiscard]] LastLaunch& last_launch();

struct CrashReport {
  std::filesystem::path path;
  LaunchTime written;
};

// The report of "crash-reports" that the game wrote at or after `started`: names ending in
// ".txt" (case counts); the latest last-write time wins, and of equal times the later one
// listed. None when the folder is missing or unreadable or holds no such file.
[[nodiscard]] std::optional<CrashReport> pick_crash_report(const std::filesystem::path& game_folder,
                                                           LaunchTime started);

// The summary of a report's text: the rest of the first trimmed line starting with
// "Description:", then the next non-blank line trimmed and cut to 300 characters. Empty when
// the text is not valid UTF-8 or has no such line.
[[nodiscard]] std::vector<std::string> crash_summary(std::string_view report_text);

struct GameCrash {
  std::optional<std::int32_t> code;
  std::optional<std::string> report;  // file name, invalid sequences replaced
  std::vector<std::string> summary;
};

// The crash to raise for the game of `launch` that ended with `exit_code` (none when not
// recorded), or none: no report and an exit code of 0 or none.
[[nodiscard]] std::optional<GameCrash> detect_game_crash(std::optional<std::int32_t> exit_code,
                                                         const LastLaunch::Value& launch);
// The same for the last launch; none without one.
[[nodiscard]] std::optional<GameCrash> detect_game_crash(std::optional<std::int32_t> exit_code,
                                                         const LastLaunch& launches);

// {code, report, summary}, compact, members in this order.
[[nodiscard]] std::string game_crash_json(const GameCrash& crash);

}  // namespace orvane::launch
