#pragma once
// The only ways a path from the manifest or the install record becomes a file-system path
// (`safe_join`), and the only ways entries of the record's `files` and `owned_dirs` change.
// Pure: no file-system work. None of the record operations saves the record.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "install_record/install_record.hpp"

namespace orvane::install_record {

// `relative` under `root`, or none when it could leave the folder or name something other
// than a plain relative path. '\' counts as '/'. Refused: any ':' (drive, stream), a leading
// separator (root, network share, device), ".." anywhere, "." as the first component, and
// any control character (NUL included). Runs of separators and inner "." components are
// dropped. The empty path gives `root` itself.
[[nodiscard]] std::optional<std::filesystem::path> safe_join(const std::filesystem::path& root,
                                                             std::string_view relative);

// The record's `java` text for the Java executable at `java`: relative to `root` when it lies
// below it (compared lexically), otherwise the full path; with '/' separators and any byte
// that is not valid UTF-8 replaced by U+FFFD.
[[nodiscard]] std::string record_java_path(const std::filesystem::path& root, const std::filesystem::path& java);

// The spelling of keys and owned folders: every '\' turned into '/'.
[[nodiscard]] std::string record_key(std::string_view path);

// Inserts or replaces the entry of `path`.
void record_file(InstallRecord& record, std::string_view path, Entry entry);
// Appends `folder` unless the same text (letter case counts) is already listed.
void add_owned_dir(InstallRecord& record, std::string_view folder);
// Removes the entry of `path`, if any.
void forget_file(InstallRecord& record, std::string_view path);

}  // namespace orvane::install_record
