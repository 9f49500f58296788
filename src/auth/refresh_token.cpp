/*
 * Keeps the token under one fixed service and account, checking its UTF-16 length before a write
 * where the platform sets a limit.
 */
#include "auth/refresh_token.hpp"

namespace orvane::auth {

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte <= 0xBF) continue;  // continuation of the character before
    // The bytes 41 F0 9F 98 80 count 1 + 2 = 3 units.
    units += byte >= 0xF0 ? 2 : 1;               // a four-byte character is a surrogate pair
  }
  return units;
}

std::optional<std::string> RefreshTokenStore::load() const {
  return store_.read(refresh_token_service, refresh_token_account);
}

void RefreshTokenStore::store(std::string_view token) const {
  // A token exactly at the limit is still written.
  if (platform_.credential_secret_max_utf16 && utf16_length(token) > *platform_.credential_secret_max_utf16) return;
  (void)store_.write(refresh_token_service, refresh_token_account, token);
}

void RefreshTokenStore::remove() const { (void)store_.remove(refresh_token_service, refresh_token_account); }

}  // namespace orvane::auth
