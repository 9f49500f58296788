#pragma once
// Where the running game reaches the launcher: the bridge's port on 127.0.0.1 and the token
// that the game must present.

#include <cstdint>
#include <string>

namespace orvane::core {

// Made once when the listener opens; the game must present the token.
struct BridgeEndpoint {
  std::uint16_t port = 0;
  std::string token;  // 64 lowercase hex digits
};

}  // namespace orvane::core
