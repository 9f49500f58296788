/*
 * Wraps an OpenSSL digest context in `Hasher` and builds the one-call helpers on it. Data passes
 * through `update` in as many pieces as the caller likes, then `bytes` or `hex` ends the digest,
 * once per hasher. The file functions run the same path over blocks read from a descriptor.
 */
#include "common/digest.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "common/files.hpp"
#include "common/hex.hpp"

namespace orvane::common {

// Keeps OpenSSL's types out of the header. The free function accepts null, so a context that was
// never allocated is no special case.
struct Hasher::State {
  EVP_MD_CTX* context = nullptr;
  ~State() { EVP_MD_CTX_free(context); }
};

Hasher::Hasher(DigestKind kind) : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  const EVP_MD* md = kind == DigestKind::sha1 ? EVP_sha1() : EVP_sha256();
  // `state_` is already built when this throws, so its destructor frees a context whose
  // initialisation failed.
  if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, md, nullptr) != 1) throw std::bad_alloc();
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// `State`.
Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::update(std::span<const std::uint8_t> bytes) {
  EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

void Hasher::update(std::string_view text) { EVP_DigestUpdate(state_->context, text.data(), text.size()); }

std::string Hasher::bytes() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // `length` receives the real size, 20 bytes for SHA-1 and 32 for SHA-256; the array has room for
  // OpenSSL's largest digest.
  EVP_DigestFinal_ex(state_->context, digest, &length);
  return {reinterpret_cast<const char*>(digest), length};
}

std::string Hasher::hex() {
  // Goes through `bytes`, so this ends the digest too: call one or the other, not both.
  const std::string raw = bytes();
  return to_hex({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()});
}

// Nothing marks the border between the parts: ("ab", "c") and ("a", "bc") give the same digest.
std::string sha1_hex(std::string_view a, std::string_view b) {
  Hasher hasher(DigestKind::sha1);
  hasher.update(a);
  hasher.update(b);
  return hasher.hex();
}

std::string sha1_hex_bytes(std::string_view data) { return sha1_hex(data, {}); }

std::string sha256_hex(std::string_view data) {
  Hasher hasher(DigestKind::sha256);
  hasher.update(data);
  return hasher.hex();
}

Sha256 sha256(std::string_view data) {
  Hasher hasher(DigestKind::sha256);
  hasher.update(data);
  const std::string raw = hasher.bytes();
  Sha256 digest{};
  // SHA-256 yields exactly the 32 bytes that `Sha256` holds, so the copy fills it without
  // overrunning.
  std::copy(raw.begin(), raw.end(), digest.begin());
  return digest;
}

Expected<std::string, std::error_code> descriptor_digest_hex(int fd, DigestKind kind) {
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Hasher hasher(kind);
  // One buffer per thread: checking an installation hashes thousands of files, and a fresh
  // zero-filled megabyte for each costs more than hashing a small one.
  thread_local std::vector<std::uint8_t> buffer(1 << 20);
  for (;;) {
    // A read may return less than the buffer holds, so only a result of 0 counts as the end.
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      // A signal interrupted the call before it read anything; the same read is tried again.
      if (errno == EINTR) continue;
      return Unexpected(std::error_code{errno, std::generic_category()});
    }
    if (got == 0) break;
    // Limited to `got`, as the rest of the buffer still holds bytes of an earlier block or file.
    hasher.update({buffer.data(), static_cast<std::size_t>(got)});
  }
  return hasher.hex();
}

Result<std::string> file_digest_hex(const std::filesystem::path& path, DigestKind kind) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(io_error({errno, std::generic_category()}, path));
  // The outcome is kept until the descriptor is closed, so success and failure both release it.
  auto digest = descriptor_digest_hex(fd, kind);
  ::close(fd);
  if (!digest) return fail(io_error(digest.error(), path));
  return std::move(*digest);
}

}  // namespace orvane::common
