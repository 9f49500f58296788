#pragma once
// The signed envelope in which the hub serves the manifest: {"payload": manifest JSON text,
// "signature": Base64 Ed25519 signature of the payload's UTF-8 bytes}. The payload is
// checked against the operator's public key before any of its members is read, and it is
// never re-formatted: the signed bytes are the payload exactly as it reads after unescaping.

#include <string>
#include <string_view>

#include "common/command_error.hpp"

namespace orvane::modpack {

inline constexpr const char* unsigned_manifest_text = "manifest non signé ou illisible";
inline constexpr const char* bad_public_key_text = "clé publique du launcher invalide";
inline constexpr const char* bad_signature_text = "signature du manifest invalide";
inline constexpr const char* refused_signature_text =
    "signature du manifest refusée : contenu non authentique, installation annulée";

// The payload of `body` once its signature verifies under `public_key_base64` (standard
// Base64 of 32 bytes; blanks at its ends are ignored). Fails with, in this order: the
// unsigned text for a body that is not an object with string `payload` and `signature`
// (a repeated member included); the public-key text for a key that does not decode to a
// curve point; the bad-signature text for a signature that is not strict Base64 of 64 bytes
// (blanks at its ends ignored); the refusal text when it does not verify (S not below the
// group order included).
[[nodiscard]] common::Result<std::string> verify_signed_manifest(std::string_view body,
                                                                 std::string_view public_key_base64);

// The same under the built-in key of the settings.
[[nodiscard]] common::Result<std::string> verify_signed_manifest(std::string_view body);

}  // namespace orvane::modpack
