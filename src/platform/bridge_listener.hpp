#pragma once
// The game bridge's listening socket on 127.0.0.1.

#include <cstdint>
#include <string>
#include <utility>

#include "common/expected.hpp"

namespace orvane::platform {

// A non-blocking TCP listener bound to 127.0.0.1; owns its descriptor.
class BridgeListener {
 public:
  BridgeListener(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
  ~BridgeListener();
  BridgeListener(BridgeListener&& other) noexcept : fd_(other.fd_), port_(other.port_) { other.fd_ = -1; }
  BridgeListener& operator=(BridgeListener&&) = delete;
  BridgeListener(const BridgeListener&) = delete;
  BridgeListener& operator=(const BridgeListener&) = delete;

  [[nodiscard]] int fd() const noexcept { return fd_; }
  [[nodiscard]] std::uint16_t port() const noexcept { return port_; }
  // Gives the descriptor up to a new owner; the listener then closes nothing.
  [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
  std::uint16_t port_;
};

struct ListenerError {
  std::string text;
  // False when the socket was bound but its port could not be read: the caller goes on
  // without a bridge and without a message.
  bool report = true;
};

// Binds 127.0.0.1 port 0 (the system chooses), listens with the system's longest backlog (a
// burst of connections waits for its accept rather than for the client's retries), switches
// to non-blocking and reads the chosen port. Whatever was opened is closed on failure.
[[nodiscard]] common::Expected<BridgeListener, ListenerError> open_bridge_listener();

}  // namespace orvane::platform
