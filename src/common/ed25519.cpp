/*
 * Verifies Ed25519 signatures with OpenSSL after its own checks on the encodings. `ed25519_verify`
 * first asks `ed25519_point_is_valid` whether the key is a canonical curve point, then checks the
 * signature's length and its scalar, and hands over to OpenSSL last. A bad key is therefore
 * reported as such even when the signature is bad too. Refused input comes back as a result, while
 * failed allocations throw std::bad_alloc. The smart pointers free the OpenSSL objects on either
 * way out.
 */
#include "common/ed25519.hpp"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <new>

namespace orvane::common {
namespace {

// The group order L, little-endian.
constexpr std::array<std::uint8_t, 32> kGroupOrder = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
};

struct BnFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
struct BnCtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Callers can use the number without a null test, since a failed allocation throws.
Bn new_bn() {
  Bn n(BN_new());
  if (!n) throw std::bad_alloc();
  return n;
}

// Any failure of the arithmetic below is an allocation failure: the inputs are in range.
void check(int ok) {
  if (ok != 1) throw std::bad_alloc();
}

// Keeps OpenSSL's error queue as it was found: a refused key or signature must not leave
// errors behind for the next OpenSSL user on this thread.
class ErrorMark {
 public:
  ErrorMark() { ERR_set_mark(); }
  // Drops the errors added since the mark and leaves older ones in place.
  ~ErrorMark() { ERR_pop_to_mark(); }
  // A copy would pop a second time, for a mark that was set once.
  ErrorMark(const ErrorMark&) = delete;
  ErrorMark& operator=(const ErrorMark&) = delete;
};

}  // namespace

bool ed25519_scalar_is_canonical(std::span<const std::uint8_t, 32> scalar) {
  // Little-endian, so the walk starts at the most significant byte, index 31, and the first
  // difference decides. A top byte of 0x0f is below 0x10 and accepts at once. Testing `i-- > 0`
  // visits index 0 without wrapping the unsigned counter.
  for (std::size_t i = scalar.size(); i-- > 0;) {
    if (scalar[i] != kGroupOrder[i]) return scalar[i] < kGroupOrder[i];
  }
  return false;  // equal to L
}

// Finds out whether some x belongs to the encoded y. The curve -x^2 + y^2 = 1 + d x^2 y^2, solved
// for x^2, gives (y^2 - 1) / (d y^2 + 1), and the point exists when that is a square mod p. The
// root itself is not needed and is not computed.
bool ed25519_point_is_valid(std::span<const std::uint8_t, 32> encoded) {
  const ErrorMark mark;
  std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_new());
  if (!ctx) throw std::bad_alloc();

  std::array<std::uint8_t, 32> y_bytes{};
  std::copy(encoded.begin(), encoded.end(), y_bytes.begin());
  // The top bit of the last byte carries the sign of x. It must be cleared before the bytes are
  // read as y, or it would add 2^255.
  const bool x_negative = (y_bytes[31] & 0x80) != 0;
  y_bytes[31] &= 0x7f;

  Bn p = new_bn(), d = new_bn(), y = new_bn(), t = new_bn(), u = new_bn(), v = new_bn(), x2 = new_bn();
  // Builds p = 2^255 - 19 in three steps: 1, shifted left by 255, less 19.
  check(BN_set_word(p.get(), 1));
  check(BN_lshift(p.get(), p.get(), 255));
  check(BN_sub_word(p.get(), 19));
  if (BN_lebin2bn(y_bytes.data(), static_cast<int>(y_bytes.size()), y.get()) == nullptr) throw std::bad_alloc();
  // Without this a point could have two spellings: p + 1 still fits in 255 bits and would stand
  // for y = 1.
  if (BN_cmp(y.get(), p.get()) >= 0) return false;  // non-canonical encoding

  // d = -121665 / 121666 mod p
  check(BN_set_word(t.get(), 121666));
  if (BN_mod_inverse(d.get(), t.get(), p.get(), ctx.get()) == nullptr) throw std::bad_alloc();
  // The product is not reduced and can be far larger than p; the modular subtraction below both
  // negates it and brings it into range.
  check(BN_mul_word(d.get(), 121665));
  check(BN_mod_sub(d.get(), p.get(), d.get(), p.get(), ctx.get()));

  // u = y^2 - 1, v = d y^2 + 1; v is never 0 since -1/d is not a square.
  Bn y2 = new_bn();
  check(BN_mod_sqr(y2.get(), y.get(), p.get(), ctx.get()));
  // `t` held 121666 until here and serves as the constant 1 from now on.
  check(BN_set_word(t.get(), 1));
  check(BN_mod_sub(u.get(), y2.get(), t.get(), p.get(), ctx.get()));
  check(BN_mod_mul(v.get(), d.get(), y2.get(), p.get(), ctx.get()));
  check(BN_mod_add(v.get(), v.get(), t.get(), p.get(), ctx.get()));

  // x^2 = u / v
  if (BN_mod_inverse(v.get(), v.get(), p.get(), ctx.get()) == nullptr) throw std::bad_alloc();
  // `v` has been overwritten with its inverse, so this product is the division u / v.
  check(BN_mod_mul(x2.get(), u.get(), v.get(), p.get(), ctx.get()));
  // With y = 1, u is 0 and so is x: the encoding is accepted with the sign bit clear and refused
  // with it set. Zero has to be settled here, since its power below is 0 and would fail the
  // comparison with 1.
  if (BN_is_zero(x2.get())) return !x_negative;  // x = 0 has no negative encoding

  // Euler's criterion: x^2 has a root mod p exactly when (x^2)^((p-1)/2) = 1.
  Bn exponent = new_bn(), legendre = new_bn();
  // p is odd, so p - 1 is even and the one-bit shift halves it exactly. For a non-square the power
  // comes out as p - 1 instead of 1.
  check(BN_sub(exponent.get(), p.get(), BN_value_one()));
  check(BN_rshift1(exponent.get(), exponent.get()));
  check(BN_mod_exp(legendre.get(), x2.get(), exponent.get(), p.get(), ctx.get()));
  return BN_is_one(legendre.get()) != 0;
}

Ed25519Check ed25519_verify(std::span<const std::uint8_t, 32> public_key, std::span<const std::uint8_t> signature,
                            std::span<const std::uint8_t> message) {
  if (!ed25519_point_is_valid(public_key)) return Ed25519Check::bad_key;
  // Must come before the scalar check, because subspan<32, 32> needs all 64 bytes to be there.
  if (signature.size() != 64) return Ed25519Check::bad_signature;
  // The second half is the scalar. Adding L to it would otherwise give another encoding of the
  // same value, so one signature could take two forms.
  if (!ed25519_scalar_is_canonical(signature.subspan<32, 32>())) return Ed25519Check::bad_signature;

  const ErrorMark mark;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()));
  if (!key) return Ed25519Check::bad_key;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  if (!context) throw std::bad_alloc();
  // The digest argument is null because Ed25519 does its own hashing; OpenSSL takes the whole
  // message in one call for it.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return Ed25519Check::bad_key;
  const int verdict =
      EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size());
  // OpenSSL answers 0 for a mismatch and may answer a negative value for other failures; both
  // count as a bad signature.
  return verdict == 1 ? Ed25519Check::valid : Ed25519Check::bad_signature;
}

Ed25519Check ed25519_verify(std::span<const std::uint8_t, 32> public_key, std::string_view signature,
                            std::string_view message) {
  // Views the same bytes as unsigned without copying them, then uses the overload above.
  return ed25519_verify(public_key,
                        std::span(reinterpret_cast<const std::uint8_t*>(signature.data()), signature.size()),
                        std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
}

}  // namespace orvane::common
