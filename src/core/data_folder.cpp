/*
 * Builds each data-file path by joining a fixed file name to the folder that `app_data_dir` works
 * out anew on every call, so no path is cached and one call may fail where an earlier one
 * succeeded.
 */
#include "core/data_folder.hpp"

#include "platform/folders.hpp"

namespace orvane::core {
namespace {

common::Result<std::filesystem::path> data_file(const char* name) {
  auto folder = app_data_dir();
  if (!folder) return folder;
  return *folder / name;
}

}  // namespace

common::Result<std::filesystem::path> app_data_dir() {
  auto roaming = platform::roaming_app_data_folder();
  // The platform's own error is dropped here; callers of the path functions see this fixed text
  // instead.
  if (!roaming) return common::fail_message(data_folder_missing_text);
  return *roaming / "VozudaDezuzud";
}

common::Result<std::filesystem::path> legal_json_path() { return data_file("legal.json"); }
common::Result<std::filesystem::path> legal_history_path() { return data_file("legal-history.jsonl"); }
common::Result<std::filesystem::path> install_json_path() { return data_file("install.json"); }
common::Result<std::filesystem::path> desktop_json_path() { return data_file("desktop.json"); }
common::Result<std::filesystem::path> windows_json_path() { return data_file("windows.json"); }
common::Result<std::filesystem::path> notified_json_path() { return data_file("notified.json"); }

}  // namespace orvane::core
