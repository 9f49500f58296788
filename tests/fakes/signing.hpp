#pragma once
// A throw-away Ed25519 key pair for tests that need signed documents: made fresh for
// each instance, so no private key is ever stored in the tree.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvane::testing {

class TestSigningKey {
 public:
  TestSigningKey();
  ~TestSigningKey();
  TestSigningKey(const TestSigningKey&) = delete;
  TestSigningKey& operator=(const TestSigningKey&) = delete;

  // The 32 raw bytes of the public key.
  [[nodiscard]] const std::array<std::uint8_t, 32>& public_key() const noexcept { return public_key_; }
  // Standard Base64 of the 32 raw bytes (44 characters).
  [[nodiscard]] std::string public_key_base64() const;

  // The raw 64-byte signature of the payload's bytes.
  [[nodiscard]] std::string sign(std::string_view payload) const;
  [[nodiscard]] std::string signature_base64(std::string_view payload) const;
  // {"payload":"<payload as a JSON string>","signature":"<Base64 signature>"}, compact.
  [[nodiscard]] std::string envelope(std::string_view payload) const;

 private:
  struct Key;
  std::unique_ptr<Key> key_;
  std::array<std::uint8_t, 32> public_key_{};
};

}  // namespace orvane::testing
