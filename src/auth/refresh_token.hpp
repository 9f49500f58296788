#pragma once
// The Microsoft refresh token in the user's credential store: the only copy there is. It is
// never written to a file, never logged and never handed to the page. Every operation
// ignores the store's failures: a store that cannot be reached reads as no token.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/credentials.hpp"
#include "platform/platform.hpp"

namespace orvane::auth {

inline constexpr std::string_view refresh_token_service = "VozudaDezuzudLauncher";
inline constexpr std::string_view refresh_token_account = "microsoft-refresh-token";

// The number of UTF-16 code units of a UTF-8 text (a byte that cannot start a character
// counts as one unit of its own).
[[nodiscard]] std::size_t utf16_length(std::string_view utf8);

class RefreshTokenStore {
 public:
  RefreshTokenStore(platform::CredentialStore& store, const platform::Platform& platform)
      : store_(store), platform_(platform) {}

  [[nodiscard]] std::optional<std::string> load() const;
  // Creates or replaces the entry. A token longer than the platform's credential limit is
  // not stored (the entry stays as it was), like any other refusal of the store.
  void store(std::string_view token) const;
  // Removes the entry; a missing entry is not an error.
  void remove() const;

 private:
  platform::CredentialStore& store_;
  const platform::Platform& platform_;
};

}  // namespace orvane::auth
