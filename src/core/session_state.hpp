#pragma once
// Who is signed in, held in memory only: every process starts signed out and without a
// hub session. Each state is an optional value behind its own lock. The lock is never
// exposed: callers copy the value out (or store a whole new one), so no lock can be held
// across a network request or while the other state's lock is taken.
//
// Each state also counts the times it was emptied on purpose (sign-outs, hub-session
// clears) or taken over while kept (a new sign-in beginning). Work that began before such
// an event and ends after it must not store its value: it reads the count when it starts
// and stores only while the count is unchanged.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace orvane::core {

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
  // Empties the state and counts one more emptying.
  void clear() {
    std::lock_guard lock(mutex_);
    value_.reset();
    ++clears_;
  }
  // Counts one more event without emptying: work that began before this call will not
  // store, and the value held stays.
  void take_over() {
    std::lock_guard lock(mutex_);
    ++clears_;
  }
  // How many times `clear` and `take_over` ran so far.
  [[nodiscard]] std::uint64_t clears() const {
    std::lock_guard lock(mutex_);
    return clears_;
  }
  // Stores `value` unless `clear` or `take_over` ran since `clears()` answered `seen`; says
  // whether it did.
  [[nodiscard]] bool store_unless_cleared_since(Value value, std::uint64_t seen) {
    std::lock_guard lock(mutex_);
    if (clears_ != seen) return false;
    value_ = std::move(value);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Value> value_;
  std::uint64_t clears_ = 0;
};

// The signed-in player's session; filled by sign-in, emptied by sign-out (each sign-out
// is one `clear`). Each `login_begin` is one `take_over`: the player who is signed in stays
// until the new sign-in succeeds, but no earlier sign-in or restore may store any more.
class SessionState : public GuardedOptional<MinecraftSession> {
 public:
  // Held by a sign-out for its whole work (count, stored token, session), by the start of a
  // sign-in while it counts, and by a sign-in while it checks the count and writes the
  // stored token, so that neither can fall between the two. Never held across a network
  // request.
  [[nodiscard]] std::unique_lock<std::mutex> lock_account() { return std::unique_lock(account_mutex_); }

 private:
  std::mutex account_mutex_;
};

// The hub session granted to that player; filled and renewed on use, emptied on sign-out,
// on a refused hub token, or when the social features are switched off.
class SocialState : public GuardedOptional<HubSession> {};

// Forgets the hub session (a renewal still running will not store its result); does
// nothing else when there is none.
inline void clear_hub_session(SocialState& social) { social.clear(); }

}  // namespace orvane::core
