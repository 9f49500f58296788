#include "common/ed25519.hpp"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <array>
#include <string>
#include <vector>

#include "common/base64.hpp"
#include "common/json_read.hpp"
#include "fakes/signing.hpp"

namespace orvane::common {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 32>;

Bytes from_hex(std::string_view hex) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

Key key_from_hex(std::string_view hex) {
  const Bytes bytes = from_hex(hex);
  Key key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

// `decimal` + `add` as 32 bytes little-endian, computed apart from the code under test.
Key scalar_le(const char* decimal, const Key& add = {}) {
  BIGNUM* n = nullptr;
  BIGNUM* b = BN_new();
  BN_dec2bn(&n, decimal);
  BN_lebin2bn(add.data(), static_cast<int>(add.size()), b);
  BN_add(n, n, b);
  Key out{};
  BN_bn2lebinpad(n, out.data(), static_cast<int>(out.size()));
  BN_free(n);
  BN_free(b);
  return out;
}

constexpr const char* kOrder = "7237005577332262213973186563042994240857116359379907606001950938285454250989";

struct Vector {
  const char* public_key;
  const char* message;
  const char* signature;
};
// RFC 8032, section 7.1, tests 1 to 3.
const Vector kVectors[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
     "655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
     "b00d291612bb0c00"},
    {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28d"
     "c027beceea1ec40a"},
};

TEST(Ed25519, KnownVectorsVerifyAndAnyFlippedBitFails) {
  for (const auto& v : kVectors) {
    const Key key = key_from_hex(v.public_key);
    const Bytes message = from_hex(v.message);
    const Bytes signature = from_hex(v.signature);
    EXPECT_EQ(ed25519_verify(key, signature, message), Ed25519Check::valid) << v.public_key;

    Bytes longer = message;
    longer.push_back(0);
    EXPECT_EQ(ed25519_verify(key, signature, longer), Ed25519Check::bad_signature) << v.public_key;
    if (!message.empty()) {
      Bytes flipped = message;
      flipped[0] ^= 0x01;
      EXPECT_EQ(ed25519_verify(key, signature, flipped), Ed25519Check::bad_signature) << v.public_key;
    }
    for (const std::size_t at : {std::size_t{0}, std::size_t{40}}) {  // in R, in S
      Bytes bad = signature;
      bad[at] ^= 0x01;
      EXPECT_EQ(ed25519_verify(key, bad, message), Ed25519Check::bad_signature) << v.public_key << " @" << at;
    }
  }
}

TEST(Ed25519, SignatureOfAnyOtherLengthIsBad) {
  const auto& v = kVectors[0];
  const Bytes signature = from_hex(v.signature);
  for (const std::size_t length : {std::size_t{0}, std::size_t{63}, std::size_t{65}}) {
    Bytes resized = signature;
    resized.resize(length);
    EXPECT_EQ(ed25519_verify(key_from_hex(v.public_key), resized, {}), Ed25519Check::bad_signature) << length;
  }
}

TEST(Ed25519, ScalarMustBeBelowTheGroupOrder) {
  Key all_ones{};
  all_ones.fill(0xff);
  Key below_top{};  // 2^252 - 1: high byte below L's, lower bytes above
  below_top.fill(0xff);
  below_top[31] = 0x0f;
  Key above_top{};  // same high byte as L, a larger byte further down
  above_top[31] = 0x10;
  above_top[15] = 0x15;
  const std::pair<Key, bool> cases[] = {
      {Key{}, true},
      {scalar_le("7237005577332262213973186563042994240857116359379907606001950938285454250988"), true},  // L - 1
      {scalar_le(kOrder), false},
      {below_top, true},
      {above_top, false},
      {all_ones, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ed25519_scalar_is_canonical(cases[i].first), cases[i].second) << "case " << i;
}

TEST(Ed25519, SignatureWithTheOrderAddedToSIsRefused) {
  const auto& v = kVectors[1];
  Bytes signature = from_hex(v.signature);
  Key s{};
  std::copy(signature.begin() + 32, signature.end(), s.begin());
  const Key s_plus_l = scalar_le(kOrder, s);
  std::copy(s_plus_l.begin(), s_plus_l.end(), signature.begin() + 32);
  EXPECT_EQ(ed25519_verify(key_from_hex(v.public_key), signature, from_hex(v.message)), Ed25519Check::bad_signature);
}

TEST(Ed25519, PointDecoding) {
  struct Case {
    const char* encoded;
    bool valid;
    const char* what;
  };
  const Case cases[] = {
      {kVectors[0].public_key, true, "RFC key"},
      {"5866666666666666666666666666666666666666666666666666666666666666", true, "base point"},
      {"0100000000000000000000000000000000000000000000000000000000000000", true, "y = 1, the neutral point"},
      {"0100000000000000000000000000000000000000000000000000000000000080", false, "y = 1 with x = 0 negative"},
      {"ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", true, "y = p - 1, x = 0"},
      {"ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", false, "y = p - 1 with x = 0 negative"},
      {"0000000000000000000000000000000000000000000000000000000000000000", true, "y = 0"},
      {"0000000000000000000000000000000000000000000000000000000000000080", true, "y = 0, negative x"},
      {"0300000000000000000000000000000000000000000000000000000000000000", true, "y = 3"},
      {"0200000000000000000000000000000000000000000000000000000000000000", false, "y = 2: x^2 not a square"},
      {"0200000000000000000000000000000000000000000000000000000000000080", false, "y = 2, either sign"},
      {"0700000000000000000000000000000000000000000000000000000000000000", false, "y = 7: x^2 not a square"},
      {"ebffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false, "y = p - 2: x^2 not a square"},
      {"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false, "y = p"},
      {"eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false, "y = p + 1"},
      {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false, "y = 2^255 - 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ed25519_point_is_valid(key_from_hex(c.encoded)), c.valid) << c.what;
}

TEST(Ed25519, KeyThatIsNotAPointIsABadKeyWhateverTheSignature) {
  const Key not_a_point = key_from_hex("0200000000000000000000000000000000000000000000000000000000000000");
  const auto& v = kVectors[0];
  EXPECT_EQ(ed25519_verify(not_a_point, from_hex(v.signature), {}), Ed25519Check::bad_key);
  EXPECT_EQ(ed25519_verify(not_a_point, Bytes(63), {}), Ed25519Check::bad_key);
}

TEST(Ed25519, SmallOrderKeyIsAcceptedButNotItsNonCanonicalEncoding) {
  // Under the neutral point as key, R = B and S = 1 satisfy [S]B = R + [k]A for any message.
  const Bytes signature = from_hex(
      "5866666666666666666666666666666666666666666666666666666666666666"
      "0100000000000000000000000000000000000000000000000000000000000000");
  const Bytes message = {'h', 'i'};
  const Key neutral = key_from_hex("0100000000000000000000000000000000000000000000000000000000000000");
  const Key neutral_plus_p = key_from_hex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  EXPECT_EQ(ed25519_verify(neutral, signature, message), Ed25519Check::valid);
  EXPECT_EQ(ed25519_verify(neutral_plus_p, signature, message), Ed25519Check::bad_key);
}

TEST(SigningKey, FreshKeySignsWhatVerifies) {
  const testing::TestSigningKey signer;
  const std::string payload = R"({"version":"1.2.9"})";
  const std::string signature = signer.sign(payload);
  ASSERT_EQ(signature.size(), 64u);
  EXPECT_EQ(ed25519_verify(signer.public_key(), signature, payload), Ed25519Check::valid);
  EXPECT_EQ(ed25519_verify(signer.public_key(), signature, R"({"version":"1.2.8"})"), Ed25519Check::bad_signature);
  EXPECT_EQ(ed25519_verify(signer.public_key(), signature, payload + "\n"), Ed25519Check::bad_signature);
  EXPECT_EQ(ed25519_verify(testing::TestSigningKey().public_key(), signature, payload), Ed25519Check::bad_signature);
}

TEST(SigningKey, Base64FormsAndEnvelope) {
  const testing::TestSigningKey signer;
  const std::string key_text = signer.public_key_base64();
  ASSERT_EQ(key_text.size(), 44u);
  const auto key_bytes = base64_decode_strict(key_text);
  ASSERT_TRUE(key_bytes);
  EXPECT_EQ(*key_bytes, std::string(signer.public_key().begin(), signer.public_key().end()));

  const std::string payload = "{\"a\":\"x\\\"y\"}\n";
  const std::string signature_text = signer.signature_base64(payload);
  EXPECT_EQ(base64_decode_strict(signature_text), std::optional<std::string>(signer.sign(payload)));
  EXPECT_EQ(signer.envelope(payload),
            R"({"payload":"{\"a\":\"x\\\"y\"}\n","signature":")" + signature_text + "\"}");

  const auto envelope = parse_strict(signer.envelope(payload));
  ASSERT_TRUE(envelope);
  const auto signature = base64_decode_strict(envelope->at("signature").get<std::string>());
  ASSERT_TRUE(signature);
  EXPECT_EQ(ed25519_verify(signer.public_key(), *signature, envelope->at("payload").get<std::string>()),
            Ed25519Check::valid);
}

}  // namespace
}  // namespace orvane::common
