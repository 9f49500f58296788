/*
 * Builds hex identifiers by hashing a short text made of the clock, the process and a
 * distinguishing part, and bridge tokens by hashing random bytes followed by the clock. The
 * identifier and nonce functions hash the text that their source counterparts return. The only
 * state shared between calls is the atomic counter that numbers threads.
 */
#include "common/ids.hpp"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/digest.hpp"
#include "common/hex.hpp"

namespace orvane::common {
namespace {

std::string time_and_pid(const WallClock& clock) {
  return u128_to_decimal(unix_now_nanos(clock)) + "-" + std::to_string(::getpid());
}

std::string short_digest(std::string_view text) {
  const Sha256 digest = sha256(text);
  // Keeps 16 of the digest's 32 bytes; at two digits each this gives 32 hex digits.
  return to_hex(std::span(digest).first<16>());
}

// Fills `out` from the kernel's random source, waiting only while it is not yet seeded
// (early at boot). Unlike an engine seeded once, a forked process never repeats its parent.
Expected<void, std::string> fill_from_system_random(std::span<unsigned char> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // The kernel may hand over fewer bytes than asked, so each pass requests only the remainder; a
    // call interrupted by a signal is simply retried.
    const auto got = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Unexpected(std::string("source aléatoire du système indisponible : ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

template <class Unsigned>
void append_little_endian(std::string& out, Unsigned value) {
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    // Lowest byte first whatever the host's byte order: 0x0102 in two bytes is appended as 02 01.
    out.push_back(static_cast<char>(static_cast<std::uint8_t>(value & 0xff)));
    value >>= 8;
  }
}

}  // namespace

std::string identifier_source(std::string_view word, const WallClock& clock) {
  std::string text = time_and_pid(clock);
  text += '-';
  text += word;
  return text;
}

std::string new_identifier(std::string_view word, const WallClock& clock) {
  return short_digest(identifier_source(word, clock));
}

std::string install_id_source(const WallClock& clock) { return identifier_source("legal", clock); }

std::string new_install_id(const WallClock& clock) { return new_identifier("legal", clock); }

std::uint64_t thread_sequence_number() {
  static std::atomic<std::uint64_t> next{0};
  // Runs once per thread, at its first call; relaxed order suffices because only the uniqueness of
  // the number matters.
  thread_local const std::uint64_t mine = next.fetch_add(1, std::memory_order_relaxed);
  return mine;
}

std::string nonce_source(const WallClock& clock) {
  return time_and_pid(clock) + "-" + std::to_string(thread_sequence_number());
}

std::string new_nonce(const WallClock& clock) { return short_digest(nonce_source(clock)); }

Expected<std::string, std::string> new_bridge_token(const WallClock& clock) {
  std::array<unsigned char, 32> random{};
  if (auto filled = fill_from_system_random(random); !filled) return Unexpected(std::move(filled.error()));
  std::string bytes(random.begin(), random.end());
  append_little_endian(bytes, unix_now_nanos(clock));
  return to_hex(sha256(bytes));
}

}  // namespace orvane::common
