/*
 * Remembers the last start and decides, from an exit code and the game folder, whether a game
 * crashed. `detect_game_crash` looks for a report written since the start, reads it within a size
 * limit and extracts a summary; `game_crash_json` turns the result into the event text. The
 * remembered launch sits behind a mutex, while detection can also take a launch by value, so a
 * watcher can judge its own game after a newer one was recorded.
 */
#include "launch/crash_detection.hpp"

#include <system_error>

#include "common/regular_file.hpp"
#include "common/json_read.hpp"
#include "common/json_write.hpp"
#include "common/utf8.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view description_label = "Description:";
constexpr std::size_t summary_line_chars = 300;
// A report lists the mods and the system; one larger than this is not the game's.
constexpr std::size_t max_report_bytes = 16 << 20;

// A final newline adds no empty line, and a carriage return is dropped just before a newline:
// "a\r\nb" gives "a" and "b". The views point into `text`, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

}  // namespace

// Rounding down puts file and launch times on the same grid: 1,250 ns and 1,290 ns both become 12
// ticks, so a report from the very tick of the start still counts.
LaunchTime to_launch_time(std::chrono::system_clock::time_point time) { return std::chrono::floor<LaunchTicks>(time); }

LaunchTime to_launch_time(fs::file_time_type time) { return to_launch_time(std::chrono::file_clock::to_sys(time)); }

void LastLaunch::record(fs::path game_folder, LaunchTime started) {
  const std::lock_guard lock(mutex_);
  value_ = Value{std::move(game_folder), started};
}

// Returns a copy made under the lock, so the folder and the time belong to the same launch.
std::optional<LastLaunch::Value> LastLaunch::get() const {
  const std::lock_guard lock(mutex_);
  return value_;
}

LastLaunch& last_launch() {
  // Never destroyed: a watcher thread may still read it while the process exits.
  static LastLaunch* const launches = new LastLaunch();
  return *launches;
}

std::optional<CrashReport> pick_crash_report(const fs::path& game_folder, LaunchTime started) {
  std::optional<CrashReport> chosen;
  std::error_code error;
  fs::directory_iterator it(game_folder / "crash-reports", error);
  if (error) return std::nullopt;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    if (!it->path().filename().string().ends_with(".txt")) continue;
    std::error_code time_error;
    const auto written = it->last_write_time(time_error);
    if (time_error) continue;
    const LaunchTime when = to_launch_time(written);
    if (when < started) continue;
    if (!chosen || when >= chosen->written) chosen = CrashReport{it->path(), when};
  }
  return chosen;
}

std::vector<std::string> crash_summary(std::string_view report_text) {
  if (!common::is_valid_utf8(report_text)) return {};
  const auto lines = split_lines(report_text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view trimmed = common::trim_unicode_space(lines[i]);
    if (trimmed.size() < description_label.size() || !trimmed.starts_with(description_label)) continue;
    // The text after the label is kept even when blank. "Description: Ticking entity", an empty
    // line and "java.lang.Error" give two entries; if nothing but blank lines follows, there is
    // just one.
    std::vector<std::string> summary{std::string(common::trim_unicode_space(trimmed.substr(description_label.size())))};
    for (std::size_t next = i + 1; next < lines.size(); ++next) {
      const std::string_view line = common::trim_unicode_space(lines[next]);
      if (line.empty()) continue;
      summary.emplace_back(common::utf8_prefix(line, summary_line_chars));
      break;
    }
    return summary;
  }
  return {};
}

std::optional<GameCrash> detect_game_crash(std::optional<std::int32_t> exit_code, const LastLaunch& launches) {
  const auto launch = launches.get();
  if (!launch) return std::nullopt;
  return detect_game_crash(exit_code, *launch);
}

std::optional<GameCrash> detect_game_crash(std::optional<std::int32_t> exit_code, const LastLaunch::Value& launch) {
  const auto report = pick_crash_report(launch.game_folder, launch.started);
  // A missing exit code counts as 0 here. A report raises a crash even with code 0, and a code
  // such as 1 does so without a report.
  if (!report && exit_code.value_or(0) == 0) return std::nullopt;
  GameCrash crash{exit_code, std::nullopt, {}};
  if (report) {
    crash.report = common::utf8_lossy(report->path.filename().string());
    // If the read fails, the crash still carries the file name, with an empty summary.
    if (auto text = common::read_regular_file(report->path, max_report_bytes)) crash.summary = crash_summary(text->bytes);
  }
  return crash;
}

std::string game_crash_json(const GameCrash& crash) {
  common::OrderedJson payload = common::OrderedJson::object();
  payload["code"] = crash.code ? common::OrderedJson(*crash.code) : common::OrderedJson(nullptr);
  payload["report"] = crash.report ? common::OrderedJson(*crash.report) : common::OrderedJson(nullptr);
  payload["summary"] = crash.summary;
  return common::write_compact(payload);
}

}  // namespace orvane::launch
