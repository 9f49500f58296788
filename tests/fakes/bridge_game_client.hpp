#pragma once
// The game's side of the launcher's bridge on a blocking loopback socket, for tests that
// play the game themselves; every read gives up after 10 s.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::testing {

class GameClient {
 public:
  explicit GameClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    timeval limit{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~GameClient() { ::close(fd_); }
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  [[nodiscard]] bool connected() const { return connected_; }
  void send(const std::string& text) const {
    std::size_t sent = 0;
    while (sent < text.size()) {
      const auto n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
  void end_sending() const { ::shutdown(fd_, SHUT_WR); }
  // The next line without its line feed; none at the end of the stream.
  std::optional<std::string> line() {
    for (;;) {
      if (const auto end = pending_.find('\n'); end != std::string::npos) {
        std::string text = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return text;
      }
      char chunk[4096];
      const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      pending_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Whether the launcher ended the stream with nothing (more) to read.
  bool ended() { return !line().has_value() && pending_.empty(); }

 private:
  int fd_;
  bool connected_ = false;
  std::string pending_;
};

}  // namespace orvane::testing
