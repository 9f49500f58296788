#pragma once
// Verification of minisign signatures (Ed25519, OpenSSL): the public-key file and the
// signature file are read strictly, the key ids must be equal, the file's signature must
// hold (over its bytes for the "Ed" form, over their BLAKE2b-512 digest for "ED"), and so
// must the global signature over the file's signature and the trusted comment.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace orvane::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class SignedForm {
  whole_file,  // "Ed": Ed25519 over the file's bytes
  prehashed,   // "ED": Ed25519 over the BLAKE2b-512 digest of the file's bytes
};

struct MinisignSignature {
  SignedForm form = SignedForm::prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The key of a public-key file: an "untrusted comment: " line, then the strict Base64 of
// "Ed", the 8-byte key id and the 32-byte key; one final line feed at most. The
// description of what is wrong otherwise.
[[nodiscard]] common::Expected<MinisignPublicKey, std::string> parse_public_key(std::string_view file_text);

// A signature file: an "untrusted comment: " line, the strict Base64 of the form ("Ed" or
// "ED"), the key id and the 64-byte signature, a "trusted comment: " line, and the strict
// Base64 of the 64-byte global signature; one final line feed at most.
[[nodiscard]] common::Expected<MinisignSignature, std::string> parse_signature(std::string_view file_text);

// The key id as minisign shows it: 16 upper-case hexadecimal digits, last byte first.
[[nodiscard]] std::string key_id_text(const KeyId& id);

// Checks the file open at `fd` (read from offset 0 with pread; its position is unchanged)
// against `signature` under `key`. A French text saying which check failed otherwise.
[[nodiscard]] common::Expected<void, std::string> verify_file(const MinisignPublicKey& key,
                                                              const MinisignSignature& signature, int fd);

}  // namespace orvane::updater
