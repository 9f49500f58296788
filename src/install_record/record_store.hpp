#pragma once
// Loading and saving "install.json". Both are blocking file work: callers on the
// asynchronous runtime run them on its blocking pool. The caller gives the path, taken from
// `core::install_json_path`. Nothing locks the file; each save replaces it whole by a rename,
// so a reader sees the previous or the new content, never a part of one.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "common/command_error.hpp"
#include "install_record/install_record.hpp"

namespace orvane::install_record {

// The most "install.json" may hold. It lists every file of the pack: a large pack (300 mods
// and 1,500 configuration files) makes 300 KiB; 8 MiB holds some 46,000 files, and loading
// that much takes well under a second on the blocking pool.
inline constexpr std::size_t install_json_max_bytes = std::size_t{8} << 20;

// The record, or none when the file or a folder on its path does not exist (there is no
// installation). Any other read failure is the io error, at once: anything but a regular file
// (a FIFO, a device, a folder; a link is followed) and a file over `install_json_max_bytes`
// included. Content that does not read as a record is the json error, an empty file included.
// Never creates, repairs or deletes.
[[nodiscard]] common::Result<std::optional<InstallRecord>> load_install_record(const std::filesystem::path& path);

// Creates the path's folder with its parents, writes the pretty text to a temporary file
// beside the path and renames it over the path. A `root` that is not valid UTF-8, or a text
// over `install_json_max_bytes`, is the json error and nothing is written; any file failure
// is the io error. On failure "install.json" is as it was and no temporary file is left
// behind.
[[nodiscard]] common::Status save_install_record(const std::filesystem::path& path, const InstallRecord& record);

// The exact content a save writes: two-space indentation, no final line break. Fails with
// the reason when `root` is not valid UTF-8 or the text is over `install_json_max_bytes`.
[[nodiscard]] common::Expected<std::string, std::string> install_record_text(const InstallRecord& record);

}  // namespace orvane::install_record
