/*
 * Writes each piece of a download at its own offset and feeds the SHA-1 strictly in file order.
 * `write` puts the bytes in the file, raises the piece's count under `received_mutex_`, then tries
 * to hash. Whichever thread holds `hash_mutex_` does the hashing; bytes it was not handed are read
 * back from the file. `sha1_hex` waits for that mutex and finishes the rest, so it comes after the
 * last `write`. Where both mutexes are held, `hash_mutex_` is taken first; keep that order to
 * avoid deadlock.
 */
#include "minecraft/split_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/files.hpp"

namespace orvane::minecraft {
namespace {

constexpr std::size_t read_block = 1024 * 1024;

std::error_code write_at(int fd, std::span<const char> bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return common::last_system_error();
    // Without this a write that makes no progress would loop forever.
    if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return {};
}

}  // namespace

SplitFile::SplitFile(std::filesystem::path part, int fd, std::uint64_t total, std::uint64_t first_piece,
                     std::uint64_t piece_size)
    : part_(std::move(part)), fd_(fd), unfinished_(0) {
  bounds_.push_back(0);
  // With total 10, first piece 4 and piece size 3 the bounds become 0, 4, 7, 10: three pieces. A
  // total no larger than the first piece skips the loop and gives one piece. `piece_size` must be
  // above zero for the loop to advance.
  for (std::uint64_t at = std::min(first_piece, total); at < total; at += piece_size) bounds_.push_back(at);
  bounds_.push_back(total);
  unfinished_ = pieces();
  received_.assign(pieces(), 0);
}

SplitFile::~SplitFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(part_.c_str());
}

std::uint64_t SplitFile::resume_point(std::size_t k) {
  const std::lock_guard lock(received_mutex_);
  return bounds_[k] + received_[k];
}

std::error_code SplitFile::write(std::size_t k, std::span<const char> bytes) {
  const std::uint64_t offset = resume_point(k);
  if (auto error = write_at(fd_, bytes, offset)) return error;
  {
    // The count rises only after the bytes are in the file, since a hashing thread may read back
    // everything it covers. The lock is not held while writing, so a piece must have one writer at
    // a time.
    const std::lock_guard lock(received_mutex_);
    received_[k] += bytes.size();
  }
  hash_forward(bytes, offset, false);
  return {};
}

// `fetch_sub` returns the value before the decrement: with three pieces the calls see 3, 2, 1, and
// the last returns true.
bool SplitFile::count_done_piece() { return unfinished_.fetch_sub(1) == 1; }

// Needs `hash_mutex_` held, as it moves `hashed_piece_`. With bounds 0, 4, 7, 10 and 4, 1, 3 bytes
// received it returns 5: the third piece waits until the second is full.
std::uint64_t SplitFile::complete_from_start() {
  const std::lock_guard lock(received_mutex_);
  while (hashed_piece_ + 1 < pieces() &&
         bounds_[hashed_piece_] + received_[hashed_piece_] == bounds_[hashed_piece_ + 1])
    ++hashed_piece_;
  return bounds_[hashed_piece_] + received_[hashed_piece_];
}

void SplitFile::hash_forward(std::span<const char> bytes, std::uint64_t offset, bool wait) {
  std::unique_lock lock(hash_mutex_, std::defer_lock);
  if (wait) {
    lock.lock();
  } else if (!lock.try_lock()) {
    return;  // the thread hashing now, or the last piece's, takes these bytes
  }
  while (!read_error_) {
    // Asked again each round, because other threads may have extended the complete part meanwhile.
    const std::uint64_t end = complete_from_start();
    if (end <= hashed_) return;
    // For bytes covering 100 to 150 when hashing has reached 120, the first 20 are skipped and 30
    // are hashed from memory.
    if (offset <= hashed_ && hashed_ < offset + bytes.size()) {
      const std::uint64_t length = std::min(end, offset + bytes.size()) - hashed_;
      hasher_.update(std::string_view(bytes.data() + (hashed_ - offset), length));
      hashed_ += length;
      continue;
    }
    read_back_.resize(read_block);
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(end - hashed_, read_block));
    const ssize_t got = ::pread(fd_, read_back_.data(), length, static_cast<off_t>(hashed_));
    if (got < 0 && errno == EINTR) continue;
    // Reading nothing inside a range counted as written is an error too; it is kept, so later
    // calls hash no further.
    if (got <= 0) {
      read_error_ = got < 0 ? common::last_system_error() : std::make_error_code(std::errc::io_error);
      return;
    }
    hasher_.update(std::string_view(read_back_.data(), static_cast<std::size_t>(got)));
    hashed_ += static_cast<std::uint64_t>(got);
  }
}

common::Result<std::string> SplitFile::sha1_hex() {
  hash_forward({}, 0, true);
  // Locked only after `hash_forward` has released it, as the mutex is not recursive.
  const std::lock_guard lock(hash_mutex_);
  if (read_error_) return common::fail(common::io_error(read_error_, part_));
  if (hashed_ != bounds_.back())
    return common::fail(common::io_error(std::make_error_code(std::errc::io_error), part_));
  return hasher_.hex();
}

int SplitFile::take_descriptor() { return std::exchange(fd_, -1); }

}  // namespace orvane::minecraft
