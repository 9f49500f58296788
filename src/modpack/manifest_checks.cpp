/*
 * Judges manifest paths and addresses by their text alone, without touching the disk, and removes
 * entries that repeat a destination. `validate_manifest` comes first and refuses the manifest as a
 * whole; `drop_repeated_destinations` then edits the list in place.
 */
#include "modpack/manifest_checks.hpp"

#include <set>
#include <string>

#include "common/control_characters.hpp"
#include "install_record/install_paths.hpp"

namespace orvane::modpack {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A Windows prefix at the start: a drive ("C:"), or two separators opening a network share,
// a device ("\\.\") or a verbatim path ("\\?\").
bool starts_with_prefix(std::string_view path) {
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return true;
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

// Only a whole component counts: "a/../b" is caught at its second component, while "a..b" passes.
// Both separators split.
bool has_parent_component(std::string_view path) {
  std::size_t start = 0;
  // `<=` lets the empty component after a trailing separator be visited; `substr` accepts a start
  // equal to the size.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool manifest_path_is_acceptable(std::string_view path) {
  if (path.empty() || starts_with_prefix(path) || has_parent_component(path)) return false;
  if (path.find('\\') != std::string_view::npos) return false;
  return !common::has_control_character(path);
}

common::Status validate_manifest(const Manifest& manifest) {
  for (const auto& file : manifest.files) {
    if (!manifest_path_is_acceptable(file.path))
      return common::fail_message("chemin invalide dans le manifest: " + file.path);
    if (!file.url.starts_with("https://"))
      return common::fail_message("URL non sécurisée dans le manifest: " + file.path);
  }
  return {};
}

void drop_repeated_destinations(std::vector<RemoteFile>& files) {
  std::set<std::string, std::less<>> destinations;
  std::erase_if(files, [&](const RemoteFile& file) {
    // Joined to an empty root, as only equality matters. A path `safe_join` refuses is compared by
    // its raw text. `insert` reports false for a name already in the set, and that entry is
    // erased.
    const auto joined = install_record::safe_join(std::filesystem::path(), file.path);
    return !destinations.insert(joined ? joined->string() : file.path).second;
  });
}

}  // namespace orvane::modpack
