/*
 * Turns path text into file-system paths and edits the record's path entries, without touching the
 * disk. Both sides share record_key, so a path written with either separator reaches the same
 * entry. The edits change only the record in memory, and saving it is left to the caller.
 */
#include "install_record/install_paths.hpp"

#include <algorithm>
#include <vector>

#include "common/control_characters.hpp"
#include "common/json_write.hpp"

namespace orvane::install_record {
std::string record_key(std::string_view path) {
  std::string key(path);
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

std::optional<std::filesystem::path> safe_join(const std::filesystem::path& root, std::string_view relative) {
  // Separators are unified first, so the checks below also catch "..\x" and "\x".
  const std::string copy = record_key(relative);
  // A ':' can start a drive prefix or name an alternate data stream on Windows; refused
  // everywhere so a record stays valid on both systems.
  if (copy.find(':') != std::string::npos) return std::nullopt;
  if (common::has_control_character(copy)) return std::nullopt;
  // Rooted paths, and with them "\\server\share" and "\\?\" prefixes.
  if (!copy.empty() && copy.front() == '/') return std::nullopt;

  std::filesystem::path joined = root;
  bool first = true;
  std::size_t start = 0;
  // The bound is inclusive so that the last component, even an empty one, is visited; `start` then
  // becomes size + 1 and ends the loop. "mods//a/./b.jar" under root yields root/mods/a/b.jar.
  while (start <= copy.size()) {
    const std::size_t end = std::min(copy.find('/', start), copy.size());
    const std::string_view component = std::string_view(copy).substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    if (component == "..") return std::nullopt;
    if (component == ".") {
      if (first) return std::nullopt;
      continue;
    }
    first = false;
    joined /= std::string(component);
  }
  return joined;
}

std::string record_java_path(const std::filesystem::path& root, const std::filesystem::path& java) {
  const std::filesystem::path relative = java.lexically_normal().lexically_relative(root.lexically_normal());
  // The relative path is empty when the two share no base, starts with ".." outside root and is
  // "." for root itself. With root /games, /games/java/bin/java is stored as java/bin/java, while
  // /usr/bin/java stays whole.
  const bool below = !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
  return common::utf8_lossy((below ? relative : java).generic_string());
}

void record_file(InstallRecord& record, std::string_view path, Entry entry) {
  record.files.insert_or_assign(record_key(path), std::move(entry));
}

void add_owned_dir(InstallRecord& record, std::string_view folder) {
  std::string name = record_key(folder);
  if (std::find(record.owned_dirs.begin(), record.owned_dirs.end(), name) == record.owned_dirs.end())
    record.owned_dirs.push_back(std::move(name));
}

void forget_file(InstallRecord& record, std::string_view path) { record.files.erase(record_key(path)); }

}  // namespace orvane::install_record
