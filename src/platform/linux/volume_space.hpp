#pragma once
// The free space that the move of an installation may count on, from a statvfs answer.

#include <sys/statvfs.h>

#include <cstdint>

namespace orvane::platform {

// The bytes an unprivileged process may still write (f_bavail blocks of f_frsize bytes): the
// blocks reserved for the superuser are not the player's.
[[nodiscard]] std::uint64_t writable_bytes(const struct statvfs& info) noexcept;

}  // namespace orvane::platform
