/*
 * Encoding turns three bytes at a time into four 6-bit symbols and pads a remainder of one or two
 * bytes. Decoding first sets the padding aside, then feeds the symbols through a bit buffer that
 * gives out a byte whenever eight bits are ready. Both directions must agree on the alphabet:
 * `kAlphabet` maps value to symbol and `symbol_value` maps it back.
 */
#include "common/base64.hpp"

namespace orvane::common {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a symbol of the standard alphabet, or -1.
int symbol_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // "Man" is 0x4d616e, which splits into 19, 22, 5 and 46: "TWFu".
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    text.push_back(kAlphabet[(group >> 18) & 0x3f]);
    text.push_back(kAlphabet[(group >> 12) & 0x3f]);
    text.push_back(kAlphabet[(group >> 6) & 0x3f]);
    text.push_back(kAlphabet[group & 0x3f]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    // The missing bytes count as zero: "M" gives 0x4d0000, symbols 19 and 16, so "TQ==".
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    text.push_back(kAlphabet[(group >> 18) & 0x3f]);
    text.push_back(kAlphabet[(group >> 12) & 0x3f]);
    text.append("==");
  } else if (rest == 2) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    text.push_back(kAlphabet[(group >> 18) & 0x3f]);
    text.push_back(kAlphabet[(group >> 12) & 0x3f]);
    text.push_back(kAlphabet[(group >> 6) & 0x3f]);
    text.push_back('=');
  }
  return text;
}

std::string base64_encode(std::string_view bytes) {
  return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> base64_decode_strict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // A non-empty text has at least four characters here, so the index size - 2 is in range. At most
  // two '=' are set aside; a third one is met in the loop and refused.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t symbols = text.size() - padding;

  std::string bytes;
  bytes.reserve(symbols * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    const int value = symbol_value(text[i]);  // a '=' before the padding lands here too
    if (value < 0) return std::nullopt;
    // Old bits fall off the top of the unsigned buffer without harm, since at most the low 12 are
    // still needed.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      // For "TQ==" the second symbol makes 12 bits, 0x4d0: the upper eight are 'M' and the four
      // left over are zero. "TR==" would leave 1 there and is refused after the loop.
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  // After one '=' two bits of the last symbol are unused, after two '=' four bits.
  if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return bytes;
}

}  // namespace orvane::common
