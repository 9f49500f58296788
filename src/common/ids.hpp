#pragma once
// Identifiers made by the launcher itself: install identifiers, nonces and bridge tokens.
// Each is a SHA-256 over the time, the process and (for tokens) random bytes, written as
// lowercase hex.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/clock.hpp"
#include "common/expected.hpp"

namespace orvane::common {

// The text an identifier is hashed from: "<t>-<pid>-<word>", where t is the clock's
// nanoseconds since 1970 in decimal (0 before 1970) and pid that of this process.
[[nodiscard]] std::string identifier_source(std::string_view word, const WallClock& clock = system_wall_clock());
// The first 16 bytes of SHA-256 of `identifier_source(word, clock)`, 32 lowercase hex digits.
[[nodiscard]] std::string new_identifier(std::string_view word, const WallClock& clock = system_wall_clock());

// `identifier_source` with the word "legal".
[[nodiscard]] std::string install_id_source(const WallClock& clock = system_wall_clock());
// `new_identifier` with the word "legal": 32 lowercase hex digits.
[[nodiscard]] std::string new_install_id(const WallClock& clock = system_wall_clock());

// The sequence number of the calling thread: handed out once per thread from a
// process-wide counter, so no two threads of the process share one.
[[nodiscard]] std::uint64_t thread_sequence_number();
// The text a nonce is hashed from: "<t>-<pid>-<thread sequence number>".
[[nodiscard]] std::string nonce_source(const WallClock& clock = system_wall_clock());
// The first 16 bytes of SHA-256 of `nonce_source(clock)`, 32 lowercase hex digits.
[[nodiscard]] std::string new_nonce(const WallClock& clock = system_wall_clock());

// SHA-256 of 48 bytes, 64 lowercase hex digits: 32 bytes drawn from the system's random
// source at each call, then the clock's nanoseconds since 1970 (0 before 1970) as 16 bytes
// little-endian. Fails, with a French text, only when the system gives no random bytes.
[[nodiscard]] Expected<std::string, std::string> new_bridge_token(const WallClock& clock = system_wall_clock());

}  // namespace orvane::common
