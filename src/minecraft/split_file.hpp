#pragma once
// A file fetched in byte ranges on several connections at once: the pieces are written at
// their places in the temporary file by whichever threads receive them, and the SHA-1 of the
// whole file is computed in order as the pieces from the start on are complete, so that
// verifying it at the end costs little more than the last piece.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "common/command_error.hpp"
#include "common/digest.hpp"

namespace orvane::minecraft {

class SplitFile {
 public:
  // The file of `total` bytes in `part`, open as `fd` (read and write; owned from now on):
  // a first piece of `first_piece` bytes, then pieces of `piece_size`, the last one shorter.
  SplitFile(std::filesystem::path part, int fd, std::uint64_t total, std::uint64_t first_piece,
            std::uint64_t piece_size);
  // Closes the file, and removes it unless `take_descriptor` handed it on.
  ~SplitFile();
  SplitFile(const SplitFile&) = delete;
  SplitFile& operator=(const SplitFile&) = delete;

  [[nodiscard]] std::size_t pieces() const noexcept { return bounds_.size() - 1; }
  // The first byte of piece `k` not received yet, and the byte after the piece.
  [[nodiscard]] std::uint64_t resume_point(std::size_t k);
  [[nodiscard]] std::uint64_t piece_end(std::size_t k) const { return bounds_[k + 1]; }

  // Writes the next bytes of piece `k`, which start at its resume point and end within it.
  [[nodiscard]] std::error_code write(std::size_t k, std::span<const char> bytes);
  // Counts a piece as done (all its bytes written); true for the call that counts the last.
  [[nodiscard]] bool count_done_piece();
  // Once every piece is done: the SHA-1 of the whole file in lowercase hex, or the io error
  // of reading it back.
  [[nodiscard]] common::Result<std::string> sha1_hex();
  // Hands the open file on: the caller closes it and this no longer removes it.
  [[nodiscard]] int take_descriptor();

 private:
  // Hashes what is complete from the start on; `bytes` at `offset` are used instead of
  // reading the file back where they cover the next bytes.
  void hash_forward(std::span<const char> bytes, std::uint64_t offset, bool wait);
  [[nodiscard]] std::uint64_t complete_from_start();

  std::filesystem::path part_;
  int fd_;
  std::vector<std::uint64_t> bounds_;  // piece k is [bounds_[k], bounds_[k + 1])
  std::atomic<std::size_t> unfinished_;

  std::mutex received_mutex_;
  std::vector<std::uint64_t> received_;  // bytes written of each piece

  std::mutex hash_mutex_;  // guards the members below
  common::Hasher hasher_{common::DigestKind::sha1};
  std::uint64_t hashed_ = 0;
  std::size_t hashed_piece_ = 0;
  std::vector<char> read_back_;
  std::error_code read_error_;
};

}  // namespace orvane::minecraft
