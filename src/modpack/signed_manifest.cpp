/*
 * Checks the signed envelope around the manifest and returns the payload text only when its
 * Ed25519 signature verifies. The envelope is read first, then the public key, then the signature,
 * and the first one that fails decides the message. The payload is not parsed here; the caller
 * receives exactly the text that was checked.
 */
#include "modpack/signed_manifest.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "common/base64.hpp"
#include "common/ed25519.hpp"
#include "common/json_read.hpp"
#include "common/settings.hpp"
#include "common/text.hpp"

namespace orvane::modpack {
namespace {

struct Envelope {
  std::string payload;
  std::string signature;
};

// Unreadable JSON and a missing or non-string member all give none; the reader's detail is dropped
// in favour of one message.
std::optional<Envelope> read_envelope(std::string_view body) {
  auto envelope = common::read_document(body, [](const common::Json& value) {
    const common::ObjectReader object(value, "an envelope object");
    return Envelope{object.required("payload", common::read_string), object.required("signature", common::read_string)};
  });
  if (!envelope) return std::nullopt;
  return std::move(*envelope);
}

std::optional<std::array<std::uint8_t, 32>> decode_public_key(std::string_view text) {
  const auto bytes = common::base64_decode_strict(common::trim_blanks(text));
  if (!bytes || bytes->size() != 32) return std::nullopt;
  std::array<std::uint8_t, 32> key{};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  // Not every 32 bytes encode a curve point, so this test reports a bad key before the signature
  // is looked at.
  if (!common::ed25519_point_is_valid(key)) return std::nullopt;
  return key;
}

}  // namespace

common::Result<std::string> verify_signed_manifest(std::string_view body, std::string_view public_key_base64) {
  auto envelope = read_envelope(body);
  if (!envelope) return common::fail_message(unsigned_manifest_text);

  const auto key = decode_public_key(public_key_base64);
  if (!key) return common::fail_message(bad_public_key_text);

  const auto signature = common::base64_decode_strict(common::trim_blanks(envelope->signature));
  if (!signature || signature->size() != 64) return common::fail_message(bad_signature_text);

  switch (common::ed25519_verify(*key, *signature, envelope->payload)) {
    case common::Ed25519Check::valid:
      return std::move(envelope->payload);
    case common::Ed25519Check::bad_key:
      return common::fail_message(bad_public_key_text);
    case common::Ed25519Check::bad_signature:
      break;
  }
  return common::fail_message(refused_signature_text);
}

common::Result<std::string> verify_signed_manifest(std::string_view body) {
  // The pointer from current_settings is a temporary that lasts until the call returns, so the key
  // view stays valid for the whole check.
  return verify_signed_manifest(body, common::current_settings()->manifest_public_key);
}

}  // namespace orvane::modpack
