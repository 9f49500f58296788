#include "common/ids.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <random>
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
  return to_hex(std::span(digest).first<16>());
}

// A 64-bit engine per thread, seeded once from the OS random generator.
std::mt19937_64& thread_engine() {
  thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  return engine;
}

template <class Unsigned>
void append_little_endian(std::string& out, Unsigned value) {
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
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
  thread_local const std::uint64_t mine = next.fetch_add(1, std::memory_order_relaxed);
  return mine;
}

std::string nonce_source(const WallClock& clock) {
  return time_and_pid(clock) + "-" + std::to_string(thread_sequence_number());
}

std::string new_nonce(const WallClock& clock) { return short_digest(nonce_source(clock)); }

std::string new_bridge_token(const WallClock& clock) {
  std::string bytes;
  bytes.reserve(48);
  auto& engine = thread_engine();
  for (int i = 0; i < 4; ++i) append_little_endian(bytes, static_cast<std::uint64_t>(engine()));
  append_little_endian(bytes, unix_now_nanos(clock));
  return to_hex(sha256(bytes));
}

}  // namespace orvane::common
