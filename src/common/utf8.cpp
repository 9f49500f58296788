/*
 * Checks, trims, cuts and repairs UTF-8 text. The functions fall into two groups: trimming and
 * prefix taking decode without checks and need text already known to be valid, while validation,
 * lossy appending and the tail test accept arbitrary bytes. Both groups take a character's length
 * from its first byte through the same helper, and the limits on the second byte are what reject
 * overlong forms, surrogates and values above U+10FFFF.
 */
#include "common/utf8.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace orvane::common {
namespace {

// The length of the sequence that `lead` starts; 0 for a byte that cannot start one.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII; 0x80 to 0xBF
  // are continuation bytes and fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes the code point at `at` of valid UTF-8 and its length.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = sequence_length(lead);
  if (length == 1) return {lead, 1};
  // Indexed by length, so the first two entries are never used. For E2 82 AC the lead gives 0x2,
  // the next byte makes 0x82 and the last 0x20AC, the euro sign.
  constexpr std::array<unsigned char, 5> lead_mask{0, 0, 0x1F, 0x0F, 0x07};
  char32_t point = lead & lead_mask[length];
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  return {point, length};
}

// How many bytes from `at` form the start of a valid character: its whole length when
// complete, fewer when cut short or ill-formed after them, 0 for a byte that starts none.
std::size_t valid_prefix(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = sequence_length(lead);
  std::size_t good = length == 0 ? 0 : 1;
  for (; good < length && at + good < text.size(); ++good) {
    const auto next = static_cast<unsigned char>(text[at + good]);
    // Continuation bytes normally span 0x80 to 0xBF; four leads narrow the range for the second
    // byte only.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (good == 1) {
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogate
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    }
    if (next < low || next > high) break;
  }
  return good;
}

bool is_unicode_space(char32_t point) {
  return (point >= 0x09 && point <= 0x0D) || point == 0x20 || point == 0x85 || point == 0xA0 || point == 0x1680 ||
         (point >= 0x2000 && point <= 0x200A) || point == 0x2028 || point == 0x2029 || point == 0x202F ||
         point == 0x205F || point == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = sequence_length(lead);
    // The length is compared with what remains before any continuation byte is read, so a
    // character cut off at the end fails here rather than being read past the text.
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i)
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0u) != 0x80u) return false;
    if (length > 1) {
      const auto second = static_cast<unsigned char>(text[at + 1]);
      if (lead == 0xE0 && second < 0xA0) return false;  // overlong
      if (lead == 0xED && second > 0x9F) return false;  // surrogate
      if (lead == 0xF0 && second < 0x90) return false;  // overlong
      if (lead == 0xF4 && second > 0x8F) return false;  // above U+10FFFF
    }
    at += length;
  }
  return true;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const auto [point, length] = decode(text, start);
    if (!is_unicode_space(point)) break;
    start += length;
  }
  std::size_t end = start;
  // Scans forward because decode needs to start on a lead byte. The end moves up after each
  // non-space character, so inner spaces survive: " a b " gives start 1 and end 4. Text of spaces
  // alone leaves start and end equal, hence an empty result.
  for (std::size_t at = start; at < text.size();) {
    const auto [point, length] = decode(text, at);
    at += length;
    if (!is_unicode_space(point)) end = at;
  }
  return text.substr(start, end - start);
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  std::size_t clean = 0;  // bytes[clean, at) are valid and not appended yet
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::uint64_t word = 0;
    if (at + sizeof word <= bytes.size()) {
      std::memcpy(&word, bytes.data() + at, sizeof word);
      // Eight bytes without a high bit are all ASCII and are skipped together; the test doesn't
      // depend on byte order, and memcpy permits an unaligned position.
      if ((word & high_bits) == 0) {
        at += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t good = valid_prefix(bytes, at);
    // A byte that starts no character gives 0 on both sides, so equality alone would accept it and
    // the loop would never advance.
    if (good == sequence_length(static_cast<unsigned char>(bytes[at])) && good != 0) {
      at += good;
      continue;
    }
    out.append(bytes.substr(clean, at - clean));
    out += replacement;
    // Moves by at least one byte, and never over the byte that broke the sequence, which may
    // itself start a character: E2 82 41 yields one replacement and then "A".
    at += good == 0 ? 1 : good;
    clean = at;
  }
  out.append(bytes.substr(clean));
}

std::size_t incomplete_utf8_tail(std::string_view bytes) {
  // Three bytes back suffice, since a character has at most four and an incomplete one at most
  // three. With "a" E2 82, the first step meets a continuation and the second finds a lead needing
  // 3 bytes with 2 present, so the result is 2.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const std::size_t at = bytes.size() - back;
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if ((byte & 0xC0U) == 0x80U) continue;  // a continuation: look further back
    // The second condition excludes a tail that no further byte could repair, such as ED A0, which
    // is not held back.
    const bool incomplete = sequence_length(byte) > back && valid_prefix(bytes, at) == back;
    return incomplete ? back : 0;
  }
  return 0;
}

std::string_view utf8_prefix(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) at += decode(text, at).second;
  return text.substr(0, at);
}

}  // namespace orvane::common
