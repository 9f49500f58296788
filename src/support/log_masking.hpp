#pragma once
// Masking of the secrets in the game's logs and crash reports before they leave the machine
// in a support archive.
//
// Text is masked in this order, each step in one pass (`token_masking.hpp` has the rules):
// 1. every occurrence of each given secret of at least 8 bytes, left to right without
//    overlap, in the order given (a later secret is sought in the text already masked);
// 2. the value that follows "--accessToken", whatever separates the two, so that the
//    tokens of earlier sessions are masked too;
// 3. every JWT, wherever it starts in a run of Base64 characters and dots.
// A given secret is found wherever it occurs in a file, across its lines too; a flag's value
// or a JWT is found within its line only, so that a token cut by a line break is not
// recognised on either side.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_error.hpp"
#include "common/files_below.hpp"
#include "support/streamed_secret.hpp"
#include "support/token_masking.hpp"

namespace orvane::support {

// One line (no line feed) with its secrets replaced by `mask_text`.
[[nodiscard]] std::string mask_line(std::string_view line, std::span<const std::string> secrets);

// How much of a file the archive takes, and the longest line masked at once.
struct MaskingLimits {
  // The first bytes of a file that are read; the rest is left out.
  std::size_t max_file_bytes = std::size_t{256} << 20;
  // A longer line is masked in pieces cut where no token can be cut (`last_safe_cut`); a
  // piece without such a place is a single token-like run, masked whole with the rest of
  // the run.
  std::size_t max_line_bytes = std::size_t{1} << 20;
};

// Reads a log file in pieces and hands out its masked text, its invalid UTF-8 replaced by
// U+FFFD, so that a file of any size is packed in bounded memory.
class MaskedLogReader {
 public:
  MaskedLogReader(std::span<const std::string> secrets, MaskingLimits limits = {});
  ~MaskedLogReader();
  MaskedLogReader(const MaskedLogReader&) = delete;
  MaskedLogReader& operator=(const MaskedLogReader&) = delete;

  // Opens the file `name` of `folder` without following a link in its place and without
  // waiting (a FIFO never holds the export); `shown` names it in errors. Fails with the io
  // error, or "pas un fichier ordinaire: {shown}".
  [[nodiscard]] common::Status open(const common::FolderHandle& folder, const std::string& name,
                                    const std::filesystem::path& shown);
  // The same for a path, whose last component only is not followed.
  [[nodiscard]] common::Status open(const std::filesystem::path& path);
  // Fills `out` with up to `size` bytes of masked text; 0 at the end. Fails with the io error
  // of a read.
  [[nodiscard]] common::Result<std::size_t> read(char* out, std::size_t size);
  void close();

 private:
  [[nodiscard]] common::Status open_at(int folder, const std::filesystem::path& name,
                                       const std::filesystem::path& shown);
  // Reads more of the file into `pending_`, its UTF-8 repaired and the secrets that hold a
  // break byte masked; false at its end (or its bound).
  [[nodiscard]] common::Result<bool> fill();
  // Masks what `pending_` holds of whole lines (all of it at the end of the file) into
  // `output_`, in pieces that no other secret and no token crosses.
  void mask_pending(bool at_end);
  void mask_piece(std::string_view piece);
  // Drops the rest of a run masked whole; false when `pending_` ends inside it.
  bool skip_masked_run();

  // A secret without a break byte never crosses a place where the text is cut into pieces,
  // so it is sought in each piece; one with a break byte is sought in the text as it is read.
  std::vector<std::string> piece_secrets_;
  std::vector<StreamedSecret> streamed_secrets_;
  MaskingLimits limits_;
  std::filesystem::path path_;
  int fd_ = -1;
  std::size_t read_total_ = 0;
  bool at_end_ = false;
  bool inside_masked_run_ = false;  // an over-long token-like run already masked
  bool after_flag_ = false;         // the text masked so far ends with "--accessToken" and separators
  std::string raw_;                 // bytes read, a character cut at their end kept for the next read
  std::string scratch_[2];          // the text of a read or a piece through each secret's pass
  std::string pending_;             // text whose secrets are masked, its tokens not yet
  std::size_t pending_pos_ = 0;
  std::string output_;  // masked bytes not handed out yet
  std::size_t output_pos_ = 0;
};

}  // namespace orvane::support
