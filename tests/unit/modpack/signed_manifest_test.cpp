/*
 * Checks verify_signed_manifest, which takes an envelope holding a payload text and its Base64
 * signature, plus a Base64 public key, and returns the payload or one of three fixed messages. The
 * helpers build envelopes and altered signatures from a key made for the test. A table then runs
 * each variation and compares the exact error.
 */
#include "modpack/signed_manifest.hpp"

#include <gtest/gtest.h>

#include "common/base64.hpp"
#include "common/json_write.hpp"
#include "fakes/signing.hpp"

namespace orvane::modpack {
namespace {

using testing::TestSigningKey;

// The signature is taken as text and written as it stands, so a case can pass malformed Base64 or
// stray blanks.
std::string envelope_of(const std::string& payload, const std::string& signature) {
  common::OrderedJson document;
  document["payload"] = payload;
  document["signature"] = signature;
  return common::write_compact(document);
}

// The envelope with every non-ASCII character and the payload's quotes escaped.
std::string ascii_envelope(const std::string& payload, const std::string& signature) {
  common::Json document{{"payload", payload}, {"signature", signature}};
  return document.dump(-1, ' ', true);
}

// The signature with the group order L added to its S half: the same point equation holds,
// but S is no longer below L.
std::string with_s_plus_group_order(std::string signature) {
  // L is stored least significant byte first, like S in the signature: the closing 0x10 is the top
  // byte and stands for 2^252.
  static constexpr std::uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                             0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  // S and L are both below 2^253, so their sum fits in 32 bytes and the last carry is zero.
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    // The cast keeps a byte of 0x80 or more from being added as a negative number where char is
    // signed.
    const unsigned sum = static_cast<std::uint8_t>(signature[32 + i]) + order[i] + carry;
    signature[32 + i] = static_cast<char>(sum & 0xff);
    carry = sum >> 8;
  }
  return signature;
}

TEST(SignedManifest, AcceptsOnlyTheExactPayloadSignedByTheKey) {
  const TestSigningKey key;
  const TestSigningKey other;
  const std::string payload = R"({"version":"1.2.0","note":"été"})";
  const std::string signature = key.sign(payload);
  const std::string key_text = key.public_key_base64() + "\n";
  std::string altered = payload;
  // Index 14 is the 2 of "1.2.0", so the version becomes 1.3.0 and the JSON stays well formed.
  altered[14] = '3';  // still a valid manifest text, but not the one signed

  struct Case {
    const char* name;
    std::string body;
    std::string key;
    const char* failure;  // nullptr: the payload comes back
  };
  // A signature that is not 64 bytes of padded standard Base64 gives bad_signature_text, while a
  // well-formed one that does not verify gives refused_signature_text. In the repeated payload
  // case the signature matches the second value, so a parser that kept the last duplicate would
  // accept it. The final case has both a bare manifest and a broken key, and fixes the order: the
  // envelope is judged before the key.
  const Case cases[] = {
      {"signed", key.envelope(payload), key_text, nullptr},
      {"payload escaped in the envelope", ascii_envelope(payload, common::base64_encode(signature)), key_text,
       nullptr},
      {"key and signature with blanks at their ends",
       envelope_of(payload, common::base64_encode(signature) + "\n"), "\t" + key_text, nullptr},
      {"altered payload", envelope_of(altered, common::base64_encode(signature)), key_text, refused_signature_text},
      {"another key", other.envelope(payload), key_text, refused_signature_text},
      {"S plus the group order", envelope_of(payload, common::base64_encode(with_s_plus_group_order(signature))),
       key_text, refused_signature_text},
      {"63-byte signature", envelope_of(payload, common::base64_encode(signature.substr(0, 63))), key_text,
       bad_signature_text},
      {"unpadded signature", envelope_of(payload, common::base64_encode(signature).substr(0, 86)), key_text,
       bad_signature_text},
      {"URL-safe signature", envelope_of(payload, std::string(86, '_') + "=="), key_text, bad_signature_text},
      {"bare manifest", payload, key_text, unsigned_manifest_text},
      {"not JSON", "<html>", key_text, unsigned_manifest_text},
      {"payload as an object", R"({"payload":{},"signature":"AA=="})", key_text, unsigned_manifest_text},
      {"repeated payload",
       R"({"payload":"a","payload":"b","signature":")" + common::base64_encode(key.sign("b")) + "\"}", key_text,
       unsigned_manifest_text},
      {"no signature", R"({"payload":"{}"})", key_text, unsigned_manifest_text},
      {"key not Base64", key.envelope(payload), "not a key", bad_public_key_text},
      {"key of 31 bytes", key.envelope(payload), common::base64_encode(std::string(31, 'k')), bad_public_key_text},
      // y = 2^255 - 1 is not below p = 2^255 - 19.
      {"key off the curve", key.envelope(payload),
       common::base64_encode(std::string(31, '\xff') + std::string(1, '\x7f')), bad_public_key_text},
      {"unsigned before a broken key", payload, "not a key", unsigned_manifest_text},
  };
  for (const auto& c : cases) {
    const auto result = verify_signed_manifest(c.body, c.key);
    if (c.failure == nullptr) {
      ASSERT_TRUE(result) << c.name << ": " << result.error().display();
      EXPECT_EQ(*result, payload) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), common::CommandError::message(c.failure)) << c.name;
    }
  }
}

}  // namespace
}  // namespace orvane::modpack
