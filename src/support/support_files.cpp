#include "support/support_files.hpp"

#include <algorithm>
#include <system_error>

#include "common/json_write.hpp"

namespace orvane::support {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t most_files = 3;
constexpr auto recent = std::chrono::hours(24 * 7);

bool is_regular_file_itself(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

std::string name_of(const fs::path& path) { return common::utf8_lossy(path.filename().string()); }

}  // namespace

std::vector<SupportFile> collect_support_files(const fs::path& folder, fs::file_time_type cutoff,
                                               const NameTest& name_test) {
  std::vector<SupportFile> found;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return found;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    if (!name_test(name_of(it->path()))) continue;
    std::error_code time_error;
    const auto written = it->last_write_time(time_error);
    if (time_error || written < cutoff) continue;
    if (!is_regular_file_itself(it->path())) continue;
    found.push_back({written, it->path()});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const SupportFile& a, const SupportFile& b) { return a.written > b.written; });
  if (found.size() > most_files) found.resize(most_files);
  return found;
}

std::vector<SupportEntry> support_entries(const fs::path& root, fs::file_time_type now) {
  std::vector<SupportEntry> entries;
  for (const char* log : {"latest.log", "debug.log"}) {
    const fs::path path = root / "logs" / log;
    if (is_regular_file_itself(path)) entries.push_back({std::string("logs/") + log, path});
  }
  const auto cutoff = now - recent;
  for (const auto& file : collect_support_files(root / "crash-reports", cutoff,
                                                [](std::string_view name) { return name.ends_with(".txt"); }))
    entries.push_back({"crash-reports/" + name_of(file.path), file.path});
  for (const auto& file : collect_support_files(root, cutoff, [](std::string_view name) {
         return name.starts_with("hs_err_pid") && name.ends_with(".log");
       }))
    entries.push_back({name_of(file.path), file.path});
  return entries;
}

}  // namespace orvane::support
