/*
 * Turns raw log bytes into masked text through a chain of buffers. read() calls fill(), which
 * reads a chunk, repairs its UTF-8 and masks the secrets that hold a break byte; mask_pending()
 * then cuts the waiting text into pieces, and mask_piece() masks the other secrets and the tokens.
 * A cut character, a held-back secret start, an unfinished line and a pending flag are carried
 * from one chunk to the next. A file must be opened before it is read, and opening clears the
 * state of the previous one.
 */
#include "support/log_masking.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/utf8.hpp"

namespace orvane::support {
namespace {

constexpr std::size_t min_secret_bytes = 8;
constexpr std::size_t read_chunk = 256 * 1024;

bool holds_break_byte(const std::string& secret) { return std::ranges::any_of(secret, is_break_byte); }

// Together with streamed_secrets this splits the list in two: the same length bound and opposite
// break-byte tests put each secret that is long enough in exactly one of them, in the order given.
std::vector<std::string> piece_secrets(std::span<const std::string> secrets) {
  std::vector<std::string> found;
  for (const auto& secret : secrets)
    if (secret.size() >= min_secret_bytes && !holds_break_byte(secret)) found.push_back(secret);
  return found;
}

std::vector<StreamedSecret> streamed_secrets(std::span<const std::string> secrets) {
  std::vector<StreamedSecret> streamed;
  for (const auto& secret : secrets)
    if (secret.size() >= min_secret_bytes && holds_break_byte(secret)) streamed.emplace_back(secret);
  return streamed;
}

}  // namespace

std::string mask_line(std::string_view line, std::span<const std::string> secrets) {
  std::string text(line);
  std::string other;
  // The whole text is at hand here, so a secret with a break byte needs no streaming and goes
  // through the same loop. The swap makes each pass work on the output of the one before.
  for (const auto& secret : secrets) {
    if (secret.size() < min_secret_bytes) continue;
    other.clear();
    append_without_secret(other, text, secret);
    text.swap(other);
  }
  std::string masked;
  bool after_flag = false;
  append_without_tokens(masked, text, after_flag);
  return masked;
}

MaskedLogReader::MaskedLogReader(std::span<const std::string> secrets, MaskingLimits limits)
    : piece_secrets_(piece_secrets(secrets)), streamed_secrets_(streamed_secrets(secrets)), limits_(limits) {}

MaskedLogReader::~MaskedLogReader() { close(); }

common::Status MaskedLogReader::open(const common::FolderHandle& folder, const std::string& name,
                                     const std::filesystem::path& shown) {
  return open_at(folder.fd(), name, shown);
}

common::Status MaskedLogReader::open(const std::filesystem::path& path) { return open_at(AT_FDCWD, path, path); }

common::Status MaskedLogReader::open_at(int folder, const std::filesystem::path& name,
                                        const std::filesystem::path& shown) {
  close();
  path_ = shown;
  fd_ = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return common::fail(common::io_error(common::last_system_error(), shown));
  struct stat info {};
  // The type is checked on the open descriptor and not on the name, so it describes the very file
  // that will be read.
  if (::fstat(fd_, &info) != 0) {
    const auto error = common::last_system_error();
    close();
    return common::fail(common::io_error(error, shown));
  }
  if (!S_ISREG(info.st_mode)) {
    close();
    return common::fail_message("pas un fichier ordinaire: " + common::utf8_lossy(shown.string()));
  }
  return {};
}

void MaskedLogReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  read_total_ = 0;
  at_end_ = false;
  inside_masked_run_ = false;
  after_flag_ = false;
  for (auto& secret : streamed_secrets_) secret.reset();
  raw_.clear();
  pending_.clear();
  pending_pos_ = 0;
  output_.clear();
  output_pos_ = 0;
}

common::Result<bool> MaskedLogReader::fill() {
  // Once the limit is reached, room is 0, nothing is read and got stays 0, so the bound looks just
  // like the end of the file. With a limit of 300 KiB and full reads, the calls ask for 256 KiB,
  // then 44 KiB, then nothing.
  const std::size_t room = std::min(read_chunk, limits_.max_file_bytes - read_total_);
  ssize_t got = 0;
  if (room > 0) {
    const std::size_t had = raw_.size();
    raw_.resize(had + room);
    do {
      got = ::read(fd_, raw_.data() + had, room);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      const auto error = common::last_system_error();
      raw_.resize(had);
      return common::fail(common::io_error(error, path_));
    }
    raw_.resize(had + static_cast<std::size_t>(got));
    read_total_ += static_cast<std::size_t>(got);
  }
  const bool more = got > 0;
  // A character cut by the read waits for its end; at the end of the file it is invalid.
  const std::size_t cut_character = more ? common::incomplete_utf8_tail(raw_) : 0;
  const std::string_view complete = std::string_view(raw_).substr(0, raw_.size() - cut_character);
  if (streamed_secrets_.empty()) {
    common::append_utf8_lossy(pending_, complete);
  } else {
    scratch_[0].clear();
    common::append_utf8_lossy(scratch_[0], complete);
    // Each pass reads scratch_[0] and writes scratch_[1], and the swap feeds the result to the
    // next secret. At the end the passes run even on empty text, because they must release what
    // they held back.
    for (auto& secret : streamed_secrets_) {
      scratch_[1].clear();
      secret.pass(scratch_[0], !more, scratch_[1]);
      scratch_[0].swap(scratch_[1]);
    }
    pending_.append(scratch_[0]);
  }
  raw_.erase(0, raw_.size() - cut_character);
  return more;
}

bool MaskedLogReader::skip_masked_run() {
  const auto begin = pending_.begin() + static_cast<std::ptrdiff_t>(pending_pos_);
  // The run's last character may be cut by the piece: its other bytes go with it.
  const auto other = std::find_if(begin, pending_.end(), [](char c) {
    return is_break_byte(c) && (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
  });
  pending_pos_ = static_cast<std::size_t>(other - pending_.begin());
  if (other == pending_.end()) return false;
  inside_masked_run_ = false;
  return true;
}

void MaskedLogReader::mask_pending(bool at_end) {
  for (;;) {
    if (inside_masked_run_ && !skip_masked_run()) break;
    const std::string_view text = std::string_view(pending_).substr(pending_pos_);
    if (text.empty()) break;
    // Whole lines go together, up to the bound; a line never ends inside a token.
    const std::size_t window = std::min(text.size(), limits_.max_line_bytes + 1);
    // The window has one byte more than the bound so that a line of exactly max_line_bytes is
    // found with its line feed: with a bound of 4, "abcd" and its line feed fit the window of 5
    // and cut becomes 5.
    const void* line_feed = ::memrchr(text.data(), '\n', window);
    std::size_t cut = 0;
    if (line_feed != nullptr) {
      cut = static_cast<std::size_t>(static_cast<const char*>(line_feed) - text.data()) + 1;
    } else if (text.size() <= limits_.max_line_bytes) {
      if (!at_end) break;  // the line may still end within the bound
      cut = text.size();
    } else {
      cut = last_safe_cut(text, limits_.max_line_bytes);
    }
    if (cut == 0) {
      // One token-like run fills the whole piece: none of it leaves.
      output_ += mask_text;
      pending_pos_ += limits_.max_line_bytes;
      inside_masked_run_ = true;
      after_flag_ = false;
      continue;
    }
    mask_piece(text.substr(0, cut));
    pending_pos_ += cut;
  }
  // Erased once, after the loop: text is a view into pending_, which must not change while a piece
  // is being masked.
  pending_.erase(0, pending_pos_);
  pending_pos_ = 0;
}

void MaskedLogReader::mask_piece(std::string_view piece) {
  std::string_view text = piece;
  std::size_t side = 0;
  for (const auto& secret : piece_secrets_) {
    if (find_secret(text, secret) == std::string_view::npos) continue;
    // text may be a view into the other scratch buffer, so the two take turns and the output goes
    // to the one not being read. A secret that does not occur costs no copy and leaves the turn as
    // it was.
    scratch_[side].clear();
    append_without_secret(scratch_[side], text, secret);
    text = scratch_[side];
    side ^= 1U;
  }
  // after_flag_ passes from piece to piece, so a value is still masked when the cut falls between
  // the flag and its value.
  append_without_tokens(output_, text, after_flag_);
}

common::Result<std::size_t> MaskedLogReader::read(char* out, std::size_t size) {
  if (output_.size() - output_pos_ < size && !at_end_) {
    // What was handed out goes before more comes, so that the text waiting stays bounded.
    output_.erase(0, output_pos_);
    output_pos_ = 0;
  }
  // A chunk may yield no output, for instance while a long line is still open, so reading goes on
  // until size bytes wait or the file ends. A count below size therefore comes only at the end.
  while (output_.size() - output_pos_ < size && !at_end_) {
    auto more = fill();
    if (!more) return common::fail(std::move(more).error());
    if (!*more) at_end_ = true;
    mask_pending(at_end_);
  }
  const std::size_t count = std::min(size, output_.size() - output_pos_);
  std::copy_n(output_.data() + output_pos_, count, out);
  output_pos_ += count;
  return count;
}

}  // namespace orvane::support
