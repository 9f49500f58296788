#include "support/token_masking.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace orvane::support {
namespace {

constexpr std::string_view access_token_flag = "--accessToken";
constexpr std::string_view jwt_start = "eyJ";

enum ByteClass : std::uint8_t {
  breaks = 1U << 0U,     // ends a flag's value; never inside a token
  base64 = 1U << 1U,     // a character of a JWT's run
  word = 1U << 2U,       // continues "--accessToken" into another word
  separator = 1U << 3U,  // may stand between "--accessToken" and its value
};

constexpr std::array<std::uint8_t, 256> byte_classes = [] {
  std::array<std::uint8_t, 256> classes{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<char>(byte);
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const bool breaking = byte <= 0x20 || byte >= 0x7F || std::string_view("\"'(),;<>[\\]`{|}").find(c) != std::string_view::npos;
    std::uint8_t found = 0;
    if (breaking) found |= breaks;
    if (alnum || std::string_view("-_.+/=").find(c) != std::string_view::npos) found |= base64;
    if (alnum || c == '_' || c == '-') found |= word;
    if ((breaking && c != '\n') || c == '=' || c == ':') found |= separator;
    classes[byte] = found;
  }
  return classes;
}();

bool has(char c, ByteClass wanted) { return (byte_classes[static_cast<unsigned char>(c)] & wanted) != 0; }

std::size_t find_in(std::string_view text, std::string_view needle, std::size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  const void* hit = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  return hit == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

// Replaces the value that starts at or after `from` (past the separators) of a flag; answers
// where the search goes on.
class FlagValues {
 public:
  FlagValues(std::string& out, std::string_view text) : out_(out), text_(text) {}

  std::size_t mask_value(std::size_t from, bool& after_flag) {
    std::size_t start = from;
    while (start < text_.size() && has(text_[start], separator) && !text_.substr(start).starts_with(mask_text))
      ++start;
    if (start == text_.size()) {
      after_flag = true;
      return start;
    }
    std::size_t end = start;
    while (end < text_.size() && !has(text_[end], breaks)) ++end;
    if (end > start) {
      out_.append(text_.substr(copied_, start - copied_));
      out_ += mask_text;
      copied_ = end;
    }
    return end;
  }

  void finish() { out_.append(text_.substr(copied_)); }

 private:
  std::string& out_;
  std::string_view text_;
  std::size_t copied_ = 0;
};

void append_without_flag_values(std::string& out, std::string_view text, bool& after_flag) {
  FlagValues values(out, text);
  std::size_t search = 0;
  if (after_flag) {
    after_flag = false;
    search = values.mask_value(0, after_flag);
  }
  while (!after_flag) {
    const std::size_t flag = find_in(text, access_token_flag, search);
    if (flag == std::string_view::npos) break;
    const std::size_t after = flag + access_token_flag.size();
    if (after < text.size() && has(text[after], word)) {
      search = after;  // "--accessTokenFile" and the like
      continue;
    }
    search = values.mask_value(after, after_flag);
  }
  values.finish();
}

// The run of Base64 characters and dots that holds the current "eyJ", read once for all the
// "eyJ" it holds.
struct Run {
  std::size_t end = 0;       // its end, trailing dots left out
  std::size_t last_dot = 0;  // its last dot; 0 when it has none after the current "eyJ"
  std::size_t next_dot = 0;  // the first dot at or after the current "eyJ" (or `end`)
};

void append_without_jwts(std::string& out, std::string_view text) {
  std::size_t copied = 0;
  std::size_t search = 0;
  Run run;
  std::size_t run_limit = 0;  // the run's end with its trailing dots
  for (;;) {
    const std::size_t start = find_in(text, jwt_start, search);
    if (start == std::string_view::npos) break;
    if (start >= run_limit) {
      run_limit = start;
      while (run_limit < text.size() && has(text[run_limit], base64)) ++run_limit;
      run.end = run_limit;
      while (run.end > start && text[run.end - 1] == '.') --run.end;
      const std::size_t last_dot = text.substr(start, run.end - start).rfind('.');
      run.last_dot = last_dot == std::string_view::npos ? 0 : start + last_dot;
    }
    run.next_dot = std::max(run.next_dot, start);
    while (run.next_dot < run.end && text[run.next_dot] != '.') ++run.next_dot;
    if (run.next_dot == run.end) {
      search = run_limit;  // no dot left: no later "eyJ" of this run starts a JWT
      continue;
    }
    const bool second_part = text[run.next_dot + 1] != '.';
    if (!second_part || run.last_dot < run.next_dot + 2) {
      search = start + 1;
      continue;
    }
    out.append(text.substr(copied, start - copied));
    out += mask_text;
    copied = run.end;
    search = run_limit;
  }
  out.append(text.substr(copied));
}

}  // namespace

bool is_break_byte(char c) { return has(c, breaks); }

std::size_t append_through_last_secret(std::string& out, std::string_view text, std::string_view secret) {
  std::size_t copied = 0;
  for (std::size_t hit = find_in(text, secret, 0); hit != std::string_view::npos; hit = find_in(text, secret, copied)) {
    out.append(text.substr(copied, hit - copied));
    out += mask_text;
    copied = hit + secret.size();
  }
  return copied;
}

void append_without_secret(std::string& out, std::string_view text, std::string_view secret) {
  out.append(text.substr(append_through_last_secret(out, text, secret)));
}

void append_without_tokens(std::string& out, std::string_view text, bool& after_flag) {
  if (!after_flag && find_in(text, access_token_flag, 0) == std::string_view::npos) {
    append_without_jwts(out, text);
    return;
  }
  std::string flagless;
  append_without_flag_values(flagless, text, after_flag);
  append_without_jwts(out, flagless);
}

std::size_t last_safe_cut(std::string_view text, std::size_t limit) {
  for (std::size_t cut = std::min(limit, text.size()); cut > 0; --cut) {
    const bool before_continuation = cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U;
    if (has(text[cut - 1], breaks) && !before_continuation) return cut;
  }
  return 0;
}

}  // namespace orvane::support
