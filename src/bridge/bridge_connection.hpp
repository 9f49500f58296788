#pragma once
// One accepted game connection: the handshake within 5 s of its start, then one line at a
// time with at most 30 s of silence, the writer that empties its outbox, and the end.
// Everything of a connection runs on its socket's strand.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/asio_socket.hpp"
#include "bridge/bridge.hpp"
#include "bridge/outbox.hpp"
#include "common/clock.hpp"

namespace orvane::bridge {

inline constexpr std::chrono::seconds hello_limit{5};
inline constexpr std::chrono::seconds silence_limit{30};
// The most one read takes from the socket; thousands of lines can come in one.
inline constexpr std::size_t read_chunk = 64 * 1024;

// What every connection of one listener shares.
struct ConnectionContext {
  std::shared_ptr<Bridge> bridge;
  std::string token;
  const common::SteadyClock& clock;
};

class BridgeConnection : public std::enable_shared_from_this<BridgeConnection> {
 public:
  // `socket` must be bound to a strand. `handshake_over` runs once, on the strand, when the
  // handshake succeeded or failed (or never, if the connection is dropped unstarted).
  BridgeConnection(asio::ip::tcp::socket socket, std::shared_ptr<const ConnectionContext> context,
                   std::function<void()> handshake_over);

  // Starts the handshake; returns at once. Called once, before any other thread can reach
  // the connection.
  void start();
  // Looks at the clock again now, as if the time limit's timer had fired; for a clock that
  // tests move on. Returns at once.
  void check_deadline();
  // Ends the connection as a refused handshake does, unless it has passed its handshake
  // meanwhile; for a connection pushed out of the waiting ones. Returns at once.
  void drop_if_waiting();

 private:
  enum class Phase { handshake, established, ended };

  void read_more();
  void on_bytes();
  void on_line(std::string_view line);
  void end();
  void write_next();
  void end_writer();
  void arm(std::chrono::steady_clock::duration limit);
  void wait_for_deadline();
  void deadline_check();

  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  std::shared_ptr<const ConnectionContext> context_;
  std::function<void()> handshake_over_;
  Phase phase_ = Phase::handshake;
  std::string buffer_;       // received bytes not yet handled; reused from read to read
  std::size_t scanned_ = 0;  // the first bytes of `buffer_` known to hold no line feed
  std::chrono::steady_clock::time_point deadline_{};
  std::uint64_t timer_generation_ = 0;
  bool waiting_ = false;  // the timer's current wait is running
  std::shared_ptr<Outbox> outbox_;
  std::string writing_;  // the text being written, line feed included
  bool writer_ended_ = false;
};

}  // namespace orvane::bridge
