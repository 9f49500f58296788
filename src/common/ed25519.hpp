#pragma once
// Ed25519 signature verification (RFC 8032), on OpenSSL. A public key that does not
// decode to a curve point is told apart from a signature that does not verify. Keys
// and R of small order are accepted; only S is held to its canonical range.

#include <cstdint>
#include <span>
#include <string_view>

namespace orvane::common {

enum class Ed25519Check {
  valid,
  bad_key,        // the 32 bytes are not the encoding of a curve point
  bad_signature,  // not 64 bytes, S not below the group order, or the check failed
};

// Checks `signature` (R || S, 64 bytes) of `message` under `public_key`. The key is
// decoded first: an invalid key is `bad_key` whatever the signature.
[[nodiscard]] Ed25519Check ed25519_verify(std::span<const std::uint8_t, 32> public_key,
                                          std::span<const std::uint8_t> signature,
                                          std::span<const std::uint8_t> message);
// The same over raw byte texts (a decoded signature, a payload as received).
[[nodiscard]] Ed25519Check ed25519_verify(std::span<const std::uint8_t, 32> public_key, std::string_view signature,
                                          std::string_view message);

// True when the 32 bytes encode a point of the curve: y (the low 255 bits, little-endian)
// is below p = 2^255 - 19, x^2 = (y^2 - 1) / (d y^2 + 1) has a root mod p, and the sign
// bit (bit 255) is clear when that root is 0.
[[nodiscard]] bool ed25519_point_is_valid(std::span<const std::uint8_t, 32> encoded);

// True when the little-endian 32-byte scalar is below the group order
// L = 2^252 + 27742317777372353535851937790883648493.
[[nodiscard]] bool ed25519_scalar_is_canonical(std::span<const std::uint8_t, 32> scalar);

}  // namespace orvane::common
