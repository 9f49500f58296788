#pragma once
// SHA-1 and SHA-256 over bytes, texts and files (OpenSSL).

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "common/command_error.hpp"

namespace orvane::common {

using Sha256 = std::array<std::uint8_t, 32>;

enum class DigestKind { sha1, sha256 };

// An incremental digest; feed bytes with `update`, read the lowercase hex once with `hex`.
class Hasher {
 public:
  explicit Hasher(DigestKind kind);
  ~Hasher();
  Hasher(Hasher&&) noexcept;
  Hasher& operator=(Hasher&&) noexcept;
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view text);
  // Finishes the digest; the hasher must not be fed afterwards.
  [[nodiscard]] std::string hex();
  [[nodiscard]] std::string bytes();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// SHA-1 of the UTF-8 bytes of `a` immediately followed by those of `b`, lowercase hex.
[[nodiscard]] std::string sha1_hex(std::string_view a, std::string_view b);
// SHA-1 of the bytes, lowercase hex.
[[nodiscard]] std::string sha1_hex_bytes(std::string_view data);
[[nodiscard]] std::string sha256_hex(std::string_view data);
[[nodiscard]] Sha256 sha256(std::string_view data);

// Digest of what is left to read from `fd` (read, never closed); the read's error otherwise.
[[nodiscard]] Expected<std::string, std::error_code> descriptor_digest_hex(int fd, DigestKind kind);
// Digest of a whole file, read in large blocks; fails with the io error.
[[nodiscard]] Result<std::string> file_digest_hex(const std::filesystem::path& path, DigestKind kind);

}  // namespace orvane::common
