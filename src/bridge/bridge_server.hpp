#pragma once
// The accept loop on the listener opened at start-up: each loopback peer gets a connection
// of its own; connections still waiting for their hello are capped, so that silent ones
// cannot use up the process's descriptors, and the newest always gets its chance.

#include <cstddef>
#include <memory>
#include <string>

#include "bridge/bridge.hpp"
#include "common/clock.hpp"
#include "platform/bridge_listener.hpp"

namespace asio {
class io_context;
}

namespace orvane::bridge {

// Connections accepted and not yet through their handshake; one more closes the oldest of
// them, silently, as a refused handshake.
inline constexpr std::size_t default_handshake_cap = 16;

struct ServeOptions {
  const common::SteadyClock* clock = &common::system_steady_clock();
  std::size_t handshake_cap = default_handshake_cap;
};

class BridgeServer {
 public:
  virtual ~BridgeServer() = default;
  // Every live connection looks at the clock again now (tests move an injected clock on).
  virtual void check_deadlines() = 0;
  // How many connections were accepted and started so far (refused peers not counted).
  [[nodiscard]] virtual std::size_t admitted() const = 0;
};

// Takes the listener over and accepts on it, on `io`, until an accept fails for another
// reason than no connection waiting. None when the listener cannot be registered with `io`
// (the listener is then closed). The loop holds its own handle on the server.
[[nodiscard]] std::shared_ptr<BridgeServer> serve_bridge(asio::io_context& io, platform::BridgeListener listener,
                                                         std::string token, std::shared_ptr<Bridge> bridge,
                                                         ServeOptions options = {});

}  // namespace orvane::bridge
