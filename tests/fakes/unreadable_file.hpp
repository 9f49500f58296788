#pragma once
// What a player, a hand edit or a hostile mod may put where the launcher keeps one of its
// files, other than a file it can read: a FIFO without a writer, a folder, a device, and a
// regular file one byte over the reader's cap. Pair it with `returns_despite_fifo`
// (fakes/fifo.hpp), so that a reader that waits on the FIFO fails the test instead of
// hanging it.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

struct UnreadableFile {
  std::string kind;  // "FIFO", "folder", "device", "oversized"
  // Creates it at the path, and the path's folder.
  std::function<void(const std::filesystem::path&)> put;
};

// The four kinds. `record` is valid content for the file: the oversized one is `record`
// padded with blanks to `max_bytes` + 1 bytes, so that only the cap refuses it. The device
// is a link to /dev/null, which reads as empty for a reader that does not look.
[[nodiscard]] std::vector<UnreadableFile> unreadable_files(const std::string& record, std::size_t max_bytes);

// Writes `record` followed by blanks, `size` bytes in all (the folder created first).
void write_padded(const std::filesystem::path& path, const std::string& record, std::size_t size);

}  // namespace orvane::testing
