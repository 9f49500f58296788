#include "bridge/bridge_connection.hpp"

#include <algorithm>
#include <cstring>

#include "bridge/handshake.hpp"
#include "common/utf8.hpp"

namespace orvane::bridge {

BridgeConnection::BridgeConnection(asio::ip::tcp::socket socket, std::shared_ptr<const ConnectionContext> context,
                                   std::function<void()> handshake_over)
    : socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      context_(std::move(context)),
      handshake_over_(std::move(handshake_over)) {}

void BridgeConnection::start() {
  // Nothing else can reach the connection yet: its first waits start here, and the
  // handshake's limit counts from now.
  arm(hello_limit);
  read_more();
}

void BridgeConnection::check_deadline() {
  asio::post(socket_.get_executor(), [self = shared_from_this()] {
    if (self->phase_ != Phase::ended) self->deadline_check();
  });
}

void BridgeConnection::drop_if_waiting() {
  asio::post(socket_.get_executor(), [self = shared_from_this()] {
    if (self->phase_ == Phase::handshake) self->end();
  });
}

void BridgeConnection::read_more() {
  // At most 64 KiB a read, and never more than the longest line could still need: the
  // buffer stays within one line's limit and one read.
  const std::size_t kept = buffer_.size();
  const std::size_t room = std::min(read_chunk, max_line_bytes - kept);
  buffer_.resize(kept + room);
  socket_.async_read_some(asio::buffer(buffer_.data() + kept, room),
                          [self = shared_from_this(), kept](const std::error_code& error, std::size_t read) {
                            self->buffer_.resize(kept + read);
                            // End of stream (a line cut by it included), a read error or the
                            // time limit: the connection is over.
                            if (error || self->phase_ == Phase::ended) {
                              self->end();
                              return;
                            }
                            self->on_bytes();
                          });
}

void BridgeConnection::on_bytes() {
  // Every whole line that came, in order; the bytes before `scanned_` hold no line feed.
  std::size_t begin = 0;
  while (phase_ != Phase::ended) {
    const auto* found =
        static_cast<const char*>(std::memchr(buffer_.data() + scanned_, '\n', buffer_.size() - scanned_));
    if (found == nullptr) break;
    const auto length = static_cast<std::size_t>(found - buffer_.data()) + 1 - begin;
    on_line(std::string_view(buffer_.data() + begin, length));
    begin += length;
    scanned_ = begin;
  }
  if (phase_ == Phase::ended) return;
  buffer_.erase(0, begin);
  scanned_ = buffer_.size();
  // A line of this many bytes without its line feed is over the limit.
  if (buffer_.size() >= max_line_bytes) {
    end();
    return;
  }
  read_more();
}

void BridgeConnection::on_line(std::string_view line) {
  if (!common::is_valid_utf8(line)) {
    end();
    return;
  }
  if (phase_ == Phase::handshake) {
    if (!is_hello(line, context_->token)) {
      end();
      return;
    }
    phase_ = Phase::established;
    if (auto over = std::exchange(handshake_over_, nullptr)) over();
    // The watch message is queued before the connection is current: it is the first line
    // the game receives, and no command can overtake it.
    outbox_ = std::make_shared<Outbox>([weak = weak_from_this()] {
      if (auto self = weak.lock()) asio::post(self->socket_.get_executor(), [self] { self->write_next(); });
    });
    (void)outbox_->push(context_->bridge->watch_message());
    context_->bridge->make_current(outbox_);
    arm(silence_limit);
  } else {
    // The next line's 30 s count from this one's arrival, before anything is relayed.
    arm(silence_limit);
    context_->bridge->receive(line);
  }
}

void BridgeConnection::end() {
  if (phase_ == Phase::ended) return;
  const bool established = phase_ == Phase::established;
  phase_ = Phase::ended;
  waiting_ = false;
  ++timer_generation_;
  timer_.cancel();
  std::error_code ignored;
  if (established) {
    outbox_->close();
    writer_ended_ = true;
    context_->bridge->disconnected(outbox_);
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  } else {
    // A refused handshake: nothing is sent back. Its place among the connections awaiting a
    // hello is free before the peer can see the end.
    if (auto over = std::exchange(handshake_over_, nullptr)) over();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  }
  socket_.close(ignored);
  buffer_.clear();
  buffer_.shrink_to_fit();
}

void BridgeConnection::write_next() {
  if (writer_ended_ || phase_ == Phase::ended) return;
  auto text = outbox_->take();
  if (!text) return;
  writing_ = std::move(*text);
  writing_ += '\n';
  asio::async_write(socket_, asio::buffer(writing_),
                    [self = shared_from_this()](const std::error_code& error, std::size_t written) {
                      if (error || written == 0) {
                        self->end_writer();
                        return;
                      }
                      self->write_next();
                    });
}

void BridgeConnection::end_writer() {
  // The game no longer receives: later sends are refused, its lines are still read.
  if (writer_ended_) return;
  writer_ended_ = true;
  outbox_->close();
  std::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

void BridgeConnection::arm(std::chrono::steady_clock::duration limit) {
  // Moving the deadline later needs no new wait: the running one, when it ends, waits again
  // for what is left. Lines come thousands of times a second; the timer is set once in 30 s.
  deadline_ = context_->clock.now() + limit;
  if (!waiting_) wait_for_deadline();
}

void BridgeConnection::wait_for_deadline() {
  const auto generation = ++timer_generation_;
  waiting_ = true;
  const auto left = deadline_ - context_->clock.now();
  timer_.expires_after(
      left > std::chrono::steady_clock::duration::zero() ? left : std::chrono::steady_clock::duration::zero());
  timer_.async_wait([self = shared_from_this(), generation](const std::error_code&) {
    if (generation != self->timer_generation_) return;
    self->waiting_ = false;
    if (self->phase_ != Phase::ended) self->deadline_check();
  });
}

void BridgeConnection::deadline_check() {
  if (context_->clock.now() < deadline_) {
    if (!waiting_) wait_for_deadline();
    return;
  }
  // The waiting read completes with an error and ends the connection.
  std::error_code ignored;
  socket_.cancel(ignored);
}

}  // namespace orvane::bridge
