#pragma once
// Reading one of the launcher's own small JSON records in the data folder ("desktop.json",
// "windows.json", "notified.json", "legal.json", "settings.json"), the lenient way they are
// read: any failure (no data folder, no file, anything but a regular file, a file over the
// cap, a read error, invalid content) is none, and the caller takes its defaults.
//
// The player, a hand edit or a hostile mod may put anything in the folder. The read never
// waits (a FIFO in place of a record would hold the caller, the main thread included, for
// good) and never takes more than `small_record_max_bytes`: several of these records are
// read on the main thread at each use.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "common/command_error.hpp"
#include "common/json_read.hpp"

namespace orvane::core {

// The most a small record may hold. The largest the launcher writes is under 1 KiB (three
// window records, or an acceptance of four documents); 16 KiB leaves room for hand edits and
// kept unknown members, and even a record of that size made of thousands of members reads in
// a few milliseconds, a fraction of a frame.
inline constexpr std::size_t small_record_max_bytes = 16 * 1024;

// The bytes of the record at `path`; none when the path is an error or the file is anything
// but a regular file of at most `small_record_max_bytes` that reads (links are followed).
// Returns at once whatever the path names.
[[nodiscard]] std::optional<std::string> read_small_record(const common::Result<std::filesystem::path>& path);

template <class Reader>
[[nodiscard]] auto read_data_file(const common::Result<std::filesystem::path>& path, Reader read)
    -> std::optional<decltype(read(std::declval<const common::Json&>()))> {
  const auto text = read_small_record(path);
  if (!text) return std::nullopt;
  auto record = common::read_document(*text, read);
  if (!record) return std::nullopt;
  return std::move(*record);
}

}  // namespace orvane::core
