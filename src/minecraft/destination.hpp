#pragma once
// The file operations on one download destination and its temporary file. None of them
// follows a symbolic link found under either name, and none waits on what lies there: a
// link, a FIFO or a socket planted in the installation folder is replaced, never written
// through, and a folder is reported, never removed.

#include <filesystem>
#include <string_view>

#include "common/command_error.hpp"

namespace orvane::minecraft {

enum class Presence {
  in_place,  // a regular file with the expected content
  to_fetch,  // nothing there, other content, or something that is not a regular file
};

// Whether `dest` already holds a regular file whose SHA-1 is `sha1` (either case). When it
// does and `make_executable`, its mode becomes 0755, set on the open file. A folder at the
// destination is the io error "Is a directory: {dest}", as a download renamed over it
// would fail.
[[nodiscard]] common::Result<Presence> check_destination(const std::filesystem::path& dest, std::string_view sha1,
                                                         bool make_executable);

// Creates the temporary file `part` afresh, empty and open for writing: whatever holds the
// name (a file of an earlier attempt, a link) is unlinked first and the new file is created
// exclusively, open for reading and writing. Its descriptor, which the caller closes, or
// the io error naming `part`.
[[nodiscard]] common::Result<int> create_part(const std::filesystem::path& part);

}  // namespace orvane::minecraft
