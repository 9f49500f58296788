/*
 * Opens the loopback TCP socket on which the bridge accepts its connections and hands it out
 * inside an owning object. The socket passes through bind, listen, non-blocking mode and the port
 * query before a BridgeListener takes it over. Until then the descriptor is a bare int, so each
 * failing step closes it by hand.
 */
#include "platform/bridge_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::platform {
namespace {

std::string errno_text() { return std::strerror(errno); }

}  // namespace

BridgeListener::~BridgeListener() {
  // A moved-from or released listener holds -1 and closes nothing.
  if (fd_ >= 0) ::close(fd_);
}

common::Expected<BridgeListener, ListenerError> open_bridge_listener() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return common::Unexpected(ListenerError{errno_text()});

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    // The message is taken before close, which may overwrite errno.
    ListenerError error{errno_text()};
    ::close(fd);
    return common::Unexpected(std::move(error));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    ListenerError error{errno_text()};
    ::close(fd);
    return common::Unexpected(std::move(error));
  }
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    ::close(fd);
    return common::Unexpected(ListenerError{errno_text(), false});
  }
  // The kernel reports the port in network byte order, so it is swapped to the host's.
  return BridgeListener(fd, ntohs(bound.sin_port));
}

}  // namespace orvane::platform
