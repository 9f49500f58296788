#pragma once
// Reading a file that the player, a mod or a hand edit may have replaced with anything: a
// FIFO, a device, a socket, a folder, or a file of any size. The open never blocks (a FIFO
// without a writer would hold the caller for good), only a regular file is read, and never
// more than the size its caller states.

#include <cstddef>
#include <filesystem>
#include <string>

#include "common/command_error.hpp"

namespace orvane::common {

struct RegularFile {
  std::string bytes;
  std::filesystem::perms mode = std::filesystem::perms::none;  // its permission bits (0777)
};

// Whether a link in place of the file is followed to its target or refused.
enum class LinkUse { follow, refuse };

// The content and mode of the regular file at `path`, at most `max_bytes` long. Fails with
// the io error of the open or of a read (a missing file included, and "Too many levels of
// symbolic links" for a refused link), "pas un fichier ordinaire: {path}" for anything but a
// regular file, or "fichier de plus de {max_bytes} octets: {path}".
[[nodiscard]] Result<RegularFile> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes,
                                                    LinkUse links = LinkUse::follow);

}  // namespace orvane::common
