#pragma once
// The attestation tokens this process handed to the games it started, newest last. Kept in
// memory only, never stored: the support archive masks them in the games' logs.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::launch {

class HandedTokens {
 public:
  // The newest ones kept: far more launches than a player makes in one run of the launcher.
  static constexpr std::size_t most_kept = 16;

  void add(std::string token);
  [[nodiscard]] std::vector<std::string> all() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> tokens_;
};

// The process's own.
[[nodiscard]] HandedTokens& handed_tokens();

}  // namespace orvane::launch
