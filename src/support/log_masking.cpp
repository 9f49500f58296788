#include "support/log_masking.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "common/files.hpp"
#include "common/json_write.hpp"

namespace orvane::support {
namespace {

constexpr std::string_view access_token_flag = "--accessToken";
constexpr std::size_t min_secret_bytes = 8;
constexpr std::size_t read_chunk = 64 * 1024;

// A character of a Base64url token or of the dots between its parts.
bool is_token_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
}
bool is_flag_separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '=' || c == ':' || c == '"' || c == '\'';
}
bool ends_flag_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == ']' || c == '"' || c == '\''; }
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

void mask_occurrences(std::string& text, std::string_view secret) {
  std::size_t from = 0;
  while ((from = text.find(secret, from)) != std::string::npos) {
    text.replace(from, secret.size(), mask_text);
    from += mask_text.size();
  }
}

void mask_flag_values(std::string& text) {
  std::size_t from = 0;
  while ((from = text.find(access_token_flag, from)) != std::string::npos) {
    std::size_t start = from + access_token_flag.size();
    from = start;
    if (start < text.size() && !is_flag_separator(text[start])) continue;  // another word
    while (start < text.size() && is_flag_separator(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !ends_flag_value(text[end])) ++end;
    const std::string_view value(text.data() + start, end - start);
    if (value.empty() || value == mask_text) continue;
    text.replace(start, end - start, mask_text);
    from = start + mask_text.size();
  }
}

bool is_jwt_shaped(std::string_view run) {
  const std::size_t first_dot = run.find('.');
  if (first_dot == std::string_view::npos || !run.starts_with("eyJ")) return false;
  const std::size_t second_dot = run.find('.', first_dot + 1);
  return second_dot != std::string_view::npos && second_dot > first_dot + 1;
}

void mask_jwt_shapes(std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (!is_token_char(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && is_token_char(text[end])) ++end;
    std::size_t start = at;
    while (start < end && (text[start] == '.' || text[start] == '-')) ++start;
    std::size_t stop = end;
    while (stop > start && text[stop - 1] == '.') --stop;
    if (is_jwt_shaped(std::string_view(text.data() + start, stop - start))) {
      text.replace(start, stop - start, mask_text);
      end = start + mask_text.size();
    }
    at = end;
  }
}

}  // namespace

std::string mask_line(std::string_view line, std::span<const std::string> secrets) {
  std::string text(line);
  for (const auto& secret : secrets)
    if (secret.size() >= min_secret_bytes) mask_occurrences(text, secret);
  mask_flag_values(text);
  mask_jwt_shapes(text);
  return text;
}

MaskedLogReader::MaskedLogReader(std::span<const std::string> secrets, MaskingLimits limits)
    : secrets_(secrets), limits_(limits) {}

MaskedLogReader::~MaskedLogReader() { close(); }

common::Status MaskedLogReader::open(const std::filesystem::path& path) {
  close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return common::fail(common::io_error(common::last_system_error(), path));
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    const auto error = common::last_system_error();
    close();
    return common::fail(common::io_error(error, path));
  }
  if (!S_ISREG(info.st_mode)) {
    close();
    return common::fail_message("pas un fichier ordinaire: " + common::utf8_lossy(path.string()));
  }
  return {};
}

void MaskedLogReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  read_total_ = 0;
  at_end_ = false;
  swallowing_run_ = false;
  pending_.clear();
  output_.clear();
  output_pos_ = 0;
}

common::Result<bool> MaskedLogReader::fill() {
  const std::size_t room = std::min(read_chunk, limits_.max_file_bytes - read_total_);
  if (room == 0) return false;
  const std::size_t had = pending_.size();
  pending_.resize(had + room);
  ssize_t got = -1;
  do {
    got = ::read(fd_, pending_.data() + had, room);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    const auto error = common::last_system_error();
    pending_.resize(had);
    return common::fail(common::io_error(error, path_));
  }
  pending_.resize(had + static_cast<std::size_t>(got));
  read_total_ += static_cast<std::size_t>(got);
  return got > 0;
}

void MaskedLogReader::emit(std::string_view piece) {
  output_ += mask_line(common::utf8_lossy(std::string(piece)), secrets_);
}

void MaskedLogReader::mask_pending(bool at_end) {
  for (;;) {
    if (swallowing_run_) {
      const auto first_other = std::find_if_not(pending_.begin(), pending_.end(), is_token_char);
      pending_.erase(pending_.begin(), first_other);
      if (pending_.empty()) return;
      swallowing_run_ = false;
    }
    if (const std::size_t line_end = pending_.find('\n'); line_end != std::string::npos) {
      emit(std::string_view(pending_).substr(0, line_end));
      output_ += '\n';
      pending_.erase(0, line_end + 1);
      continue;
    }
    if (at_end) {
      if (!pending_.empty()) emit(pending_);
      pending_.clear();
      return;
    }
    if (pending_.size() < limits_.max_line_bytes) return;
    // An over-long line: cut it after the last byte that no token holds, at a character's
    // start, and never between "--accessToken" and its value.
    std::size_t cut = limits_.max_line_bytes;
    while (cut > 0 && (is_token_char(pending_[cut - 1]) || is_continuation_byte(pending_[cut]))) --cut;
    if (cut > 0) {
      std::string_view head = std::string_view(pending_).substr(0, cut);
      while (!head.empty() && is_flag_separator(head.back())) head.remove_suffix(1);
      if (head.ends_with(access_token_flag)) cut = head.size() - access_token_flag.size();
    }
    if (cut == 0) {
      // One token-like run fills the whole piece: none of it leaves.
      output_ += mask_text;
      swallowing_run_ = true;
      continue;
    }
    emit(std::string_view(pending_).substr(0, cut));
    pending_.erase(0, cut);
  }
}

common::Result<std::size_t> MaskedLogReader::read(char* out, std::size_t size) {
  while (output_.size() - output_pos_ < size && !at_end_) {
    auto more = fill();
    if (!more) return common::fail(std::move(more).error());
    if (!*more) at_end_ = true;
    mask_pending(at_end_);
  }
  const std::size_t count = std::min(size, output_.size() - output_pos_);
  std::copy_n(output_.data() + output_pos_, count, out);
  output_pos_ += count;
  if (output_pos_ == output_.size()) {
    output_.clear();
    output_pos_ = 0;
  }
  return count;
}

}  // namespace orvane::support
