#pragma once
// Debian's minisign, run at test time: a key pair made fresh in a scratch folder (so no
// private key is ever stored in the tree), signatures of files, and minisign's own verdict
// on a signature, to cross-check the launcher's verifier.

#include <filesystem>
#include <string>

namespace orvane::testing {

class MinisignKeyPair {
 public:
  // Makes a key pair without a password in a fresh folder under `scratch`.
  explicit MinisignKeyPair(const std::filesystem::path& scratch);

  // The text of the public-key file, and its standard Base64 (the launcher's setting).
  [[nodiscard]] std::string public_key_file() const;
  [[nodiscard]] std::string public_key_base64() const;
  [[nodiscard]] const std::filesystem::path& public_key_path() const noexcept { return public_key_; }

  // The text of the signature file of `file`: "ED" (prehashed) by default, "Ed" with
  // `whole_file`.
  [[nodiscard]] std::string sign(const std::filesystem::path& file, const std::string& trusted_comment,
                                 bool whole_file = false) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path public_key_;
  std::filesystem::path secret_key_;
};

// Whether `minisign -V` accepts `signature_text` for `file` under the public-key file.
[[nodiscard]] bool minisign_accepts(const std::filesystem::path& public_key_path, const std::filesystem::path& file,
                                    const std::string& signature_text);

}  // namespace orvane::testing
