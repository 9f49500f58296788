#pragma once
// Masking of the secrets in the game's logs and crash reports before they leave the machine
// in a support archive. Each line is masked on its own: a token cut by a line break is not
// recognised on either side.
//
// A line is masked in this order:
// 1. every occurrence of each given secret of at least 8 bytes, left to right without
//    overlap, in the order given (a later secret is sought in the text already masked);
// 2. the value that follows "--accessToken" (after spaces, tabs, ",", "=", ":" or quotes),
//    up to the next space, tab, ",", "]" or quote: the form in which the game's command line
//    is logged, so that the tokens of earlier sessions are masked too;
// 3. every token shaped like a JWT: a run of Base64url characters and dots that splits into
//    at least three dot-separated parts, the first beginning with "eyJ" (the encoding of a
//    JSON object's opening) and the second not empty.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/command_error.hpp"

namespace orvane::support {

inline constexpr std::string_view mask_text = "<masqué>";

// One line (no line feed) with its secrets replaced by `mask_text`.
[[nodiscard]] std::string mask_line(std::string_view line, std::span<const std::string> secrets);

// How much of a file the archive takes, and the longest line masked at once.
struct MaskingLimits {
  // The first bytes of a file that are read; the rest is left out.
  std::size_t max_file_bytes = std::size_t{256} << 20;
  // A longer line is masked in pieces cut after a byte that no token holds (see the .cpp);
  // a piece without such a byte is a single token-like run and is masked whole.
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

  // Opens the file without following a link in its place and without waiting (a FIFO never
  // holds the export). Fails with the io error, or "pas un fichier ordinaire: {path}".
  [[nodiscard]] common::Status open(const std::filesystem::path& path);
  // Fills `out` with up to `size` bytes of masked text; 0 at the end. Fails with the io error
  // of a read.
  [[nodiscard]] common::Result<std::size_t> read(char* out, std::size_t size);
  void close();

 private:
  // Reads more of the file into `pending_`; false at its end (or its bound).
  [[nodiscard]] common::Result<bool> fill();
  // Masks what `pending_` holds of whole lines (all of it at the end of the file).
  void mask_pending(bool at_end);
  void emit(std::string_view piece);

  std::span<const std::string> secrets_;
  MaskingLimits limits_;
  std::filesystem::path path_;
  int fd_ = -1;
  std::size_t read_total_ = 0;
  bool at_end_ = false;
  bool swallowing_run_ = false;  // inside an over-long token-like run already masked
  std::string pending_;          // raw bytes not masked yet
  std::string output_;           // masked bytes not handed out yet
  std::size_t output_pos_ = 0;
};

}  // namespace orvane::support
