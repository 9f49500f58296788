#pragma once
// Who is signed in, held in memory only: every process starts signed out and without a
// hub session. Each state is an optional value behind its own lock. The lock is never
// exposed: callers copy the value out (or store a whole new one), so no lock can be held
// across a network request or while the other state's lock is taken.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace orvane::auth {

// The signed-in player as the rest of the launcher sees it; built by the token chain,
// copied whole by its users, never changed in place.
struct MinecraftSession {
  std::string name;
  std::string uuid;
  std::string access_token;
};

// The hub session: the bearer token and the end of its validity in Unix seconds.
struct HubSession {
  std::string token;
  std::uint64_t exp = 0;
};

template <class Value>
class GuardedOptional {
 public:
  [[nodiscard]] std::optional<Value> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void store(Value value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    value_.reset();
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Value> value_;
};

// The signed-in player's session; filled by sign-in, emptied by sign-out.
class SessionState : public GuardedOptional<MinecraftSession> {};

// The hub session granted to that player; filled and renewed on use, emptied on sign-out,
// on a refused hub token, or when the social features are switched off.
class SocialState : public GuardedOptional<HubSession> {};

// Forgets the hub session; does nothing when there is none.
inline void clear_hub_session(SocialState& social) { social.clear(); }

}  // namespace orvane::auth
