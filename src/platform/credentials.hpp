#pragma once
// The user's credential store: one secret per (service, account) pair. On Linux it is the
// desktop's Secret Service (libsecret); there is no plaintext fallback anywhere. Calls are
// short blocking calls, safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

class CredentialStore {
 public:
  virtual ~CredentialStore();
  // The secret, or none when there is no entry or the store cannot be reached or read.
  [[nodiscard]] virtual std::optional<std::string> read(std::string_view service, std::string_view account) = 0;
  // Creates or replaces the entry; false when the store refused or cannot be reached.
  [[nodiscard]] virtual bool write(std::string_view service, std::string_view account, std::string_view secret) = 0;
  // Removes the entry; false when there was none or the store cannot be reached.
  [[nodiscard]] virtual bool remove(std::string_view service, std::string_view account) = 0;
};

// The store of this desktop session, one instance for the whole process. When no Secret
// Service answers, the first failing call says once on standard error that sign-in will
// not be remembered; reads then give none and writes store nothing.
[[nodiscard]] CredentialStore& system_credential_store();

}  // namespace orvane::platform
