#pragma once
// One launcher per user session: the running instance listens on a Unix socket in a
// private (0700) folder; a later start connects, hands over its command line and working
// folder as one JSON line, waits for "ok" and ends. Works without a session bus.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/hand_over.hpp"

namespace orvane::host {

using lib::HandOver;

// $XDG_RUNTIME_DIR/orvane-valtrek/instance.sock, else /tmp/orvane-valtrek-<uid>/instance.sock.
[[nodiscard]] std::filesystem::path instance_socket_path();

class SingleInstance {
 public:
  using Receiver = std::function<void(HandOver)>;

  ~SingleInstance();

  // When another instance answers on the socket, hands it `hand_over` and returns none.
  // Otherwise becomes the running instance (a stale socket is replaced) and calls
  // `receive` on its own thread for each later start. When the socket cannot be set up
  // at all, the launcher still runs, without the guard (a line on standard error).
  [[nodiscard]] static std::optional<std::unique_ptr<SingleInstance>> claim(const HandOver& hand_over, Receiver receive);

  // Stops listening and removes the socket, so that a restarted process can claim it.
  void release();

 private:
  SingleInstance(int fd, std::filesystem::path path, Receiver receive);
  void serve();

  int fd_;
  std::filesystem::path path_;
  Receiver receive_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace orvane::host
