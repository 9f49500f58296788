/*
 * Generates an Ed25519 key with OpenSSL and signs payloads with it. The constructor caches the raw
 * public key, and sign is the base for both signature_base64 and envelope. OpenSSL failures become
 * exceptions, after the temporary context has been released.
 */
#include "fakes/signing.hpp"

#include <openssl/evp.h>

#include <stdexcept>

#include "common/base64.hpp"
#include "common/json_write.hpp"

namespace orvane::testing {

// Owns the OpenSSL key, so it is also freed when the constructor throws after generating it.
// Freeing a null pointer does nothing.
struct TestSigningKey::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { EVP_PKEY_free(pkey); }
};

TestSigningKey::TestSigningKey() : key_(std::make_unique<Key>()) {
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  const bool made = context != nullptr && EVP_PKEY_keygen_init(context) == 1 &&
                    EVP_PKEY_keygen(context, &key_->pkey) == 1;
  EVP_PKEY_CTX_free(context);
  if (!made) throw std::runtime_error("Ed25519 key generation failed");
  // On input the length is the buffer's capacity, on output the bytes written; both must be 32.
  std::size_t length = public_key_.size();
  if (EVP_PKEY_get_raw_public_key(key_->pkey, public_key_.data(), &length) != 1 || length != public_key_.size())
    throw std::runtime_error("Ed25519 public key export failed");
}

// Defined here because unique_ptr needs the complete Key type to delete it.
TestSigningKey::~TestSigningKey() = default;

std::string TestSigningKey::public_key_base64() const { return common::base64_encode(public_key_); }

std::string TestSigningKey::sign(std::string_view payload) const {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  // Ed25519 hashes internally, so no digest is named and the payload is signed in one call.
  const bool signed_ok =
      context != nullptr && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_->pkey) == 1 &&
      EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(payload.data()), payload.size()) == 1;
  EVP_MD_CTX_free(context);
  if (!signed_ok || length != signature.size()) throw std::runtime_error("Ed25519 signing failed");
  return signature;
}

std::string TestSigningKey::signature_base64(std::string_view payload) const {
  return common::base64_encode(sign(payload));
}

std::string TestSigningKey::envelope(std::string_view payload) const {
  common::OrderedJson document;
  document["payload"] = std::string(payload);
  document["signature"] = signature_base64(payload);
  return common::write_compact(document);
}

}  // namespace orvane::testing
