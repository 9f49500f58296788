#pragma once
// A credential store in memory for tests whose subject is not the store itself; it can
// also play a store that cannot be reached.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/credentials.hpp"

namespace orvane::testing {

class MemoryCredentials final : public platform::CredentialStore {
 public:
  std::optional<std::string> read(std::string_view service, std::string_view account) override {
    const std::lock_guard lock(mutex_);
    if (unavailable) return std::nullopt;
    const auto found = entries_.find(key(service, account));
    if (found == entries_.end()) return std::nullopt;
    return found->second;
  }
  bool write(std::string_view service, std::string_view account, std::string_view secret) override {
    const std::lock_guard lock(mutex_);
    if (unavailable) return false;
    entries_[key(service, account)] = std::string(secret);
    return true;
  }
  bool remove(std::string_view service, std::string_view account) override {
    const std::lock_guard lock(mutex_);
    return !unavailable && entries_.erase(key(service, account)) > 0;
  }

  // The refresh token entry of the launcher, if any.
  [[nodiscard]] std::optional<std::string> refresh_token() {
    return read("VozudaDezuzudLauncher", "microsoft-refresh-token");
  }

  bool unavailable = false;

 private:
  static std::pair<std::string, std::string> key(std::string_view service, std::string_view account) {
    return {std::string(service), std::string(account)};
  }
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
};

}  // namespace orvane::testing
