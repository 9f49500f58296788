#include "support/token_masking.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

namespace orvane::support {
namespace {

constexpr std::string_view access_token_flag = "--accessToken";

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
    const bool breaking =
        byte <= 0x20 || byte >= 0x7F || std::string_view("\"'(),;<>[\\]`{|}").find(c) != std::string_view::npos;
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

// The flag, with its shift table built once: lines full of flags cost no set-up per flag.
std::size_t find_flag(std::string_view text, std::size_t from) {
  static const std::boyer_moore_horspool_searcher searcher(access_token_flag.begin(), access_token_flag.end());
  if (from >= text.size()) return std::string_view::npos;
  const auto hit = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), searcher);
  return hit == text.end() ? std::string_view::npos : static_cast<std::size_t>(hit - text.begin());
}

// "eyJ", found by its rarest byte in logs, the "J".
std::size_t find_jwt_start(std::string_view text, std::size_t from) {
  for (std::size_t at = from + 2; at < text.size();) {
    const void* hit = std::memchr(text.data() + at, 'J', text.size() - at);
    if (hit == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (text[at - 1] == 'y' && text[at - 2] == 'e') return at - 2;
    ++at;
  }
  return std::string_view::npos;
}

// Replaces the value that starts at or after `from` (past the separators) of a flag; answers
// where the search goes on.
class FlagValues {
 public:
  FlagValues(std::string& out, std::string_view text) : out_(out), text_(text) {}

  std::size_t mask_value(std::size_t from, bool& after_flag) {
    std::size_t start = from;
    while (start < text_.size() && has(text_[start], separator) && !text_.substr(start).starts_with(mask_text)) ++start;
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
    const std::size_t flag = find_flag(text, search);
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

// The run of Base64 characters and dots that holds an "eyJ", read in one pass from it and
// kept for the other "eyJ" it holds.
struct Run {
  std::size_t limit = 0;     // its end
  std::size_t end = 0;       // its end, trailing dots left out
  std::size_t last_dot = 0;  // its last dot before `end`; 0 for none
  std::size_t next_dot = 0;  // the first dot at or after the current "eyJ" (`end` for none)
};

Run read_run(std::string_view text, std::size_t start) {
  // Locals only: the bytes read through `char` could otherwise alias a returned run's fields.
  std::size_t at = start;
  std::size_t end = start;
  std::size_t first_dot = std::string_view::npos;
  std::size_t last_dot = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (!has(c, base64)) break;
    if (c == '.') {
      first_dot = std::min(first_dot, at);
      continue;
    }
    if (end != at) last_dot = at - 1;  // the byte before was a dot
    end = at + 1;
  }
  return Run{.limit = at, .end = end, .last_dot = last_dot, .next_dot = std::min(first_dot, end)};
}

void append_without_jwts(std::string& out, std::string_view text) {
  std::size_t copied = 0;
  std::size_t search = 0;
  Run run;
  for (;;) {
    const std::size_t start = find_jwt_start(text, search);
    if (start == std::string_view::npos) break;
    if (start >= run.limit) {
      run = read_run(text, start);
    } else {
      run.next_dot = std::max(run.next_dot, start);
      while (run.next_dot < run.end && text[run.next_dot] != '.') ++run.next_dot;
    }
    if (run.next_dot == run.end) {
      search = run.limit;  // no dot left: no later "eyJ" of this run starts a JWT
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
    search = run.limit;
  }
  out.append(text.substr(copied));
}

}  // namespace

bool is_break_byte(char c) { return has(c, breaks); }

// The system's search: two-way, linear in the text whatever the secret.
std::size_t find_secret(std::string_view text, std::string_view secret, std::size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  const void* hit = ::memmem(text.data() + from, text.size() - from, secret.data(), secret.size());
  return hit == nullptr ? std::string_view::npos
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

std::size_t append_through_last_secret(std::string& out, std::string_view text, std::string_view secret) {
  std::size_t copied = 0;
  for (std::size_t hit = find_secret(text, secret); hit != std::string_view::npos;
       hit = find_secret(text, secret, copied)) {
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
  if (!after_flag && find_flag(text, 0) == std::string_view::npos) {
    append_without_jwts(out, text);
    return;
  }
  thread_local std::string flagless;
  flagless.clear();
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
