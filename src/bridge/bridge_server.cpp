#include "bridge/bridge_server.hpp"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "bridge/bridge_connection.hpp"
#include "bridge/handshake.hpp"

namespace orvane::bridge {
namespace {

using asio::ip::tcp;

class Server final : public BridgeServer, public std::enable_shared_from_this<Server> {
 public:
  Server(asio::io_context& io, tcp::acceptor acceptor, std::shared_ptr<const ConnectionContext> context,
         std::size_t handshake_cap)
      : io_(io), acceptor_(std::move(acceptor)), context_(std::move(context)), handshake_cap_(handshake_cap) {}

  void accept() {
    acceptor_.async_accept(asio::make_strand(io_),
                           [self = shared_from_this()](const std::error_code& error, tcp::socket socket) {
                             if (error) {
                               // A peer that gave up before its accept is no reason to stop serving the game.
                               if (error == asio::error::would_block || error == asio::error::try_again ||
                                   error == asio::error::connection_aborted) {
                                 self->accept();
                                 return;
                               }
                               std::error_code ignored;
                               self->acceptor_.close(ignored);
                               return;
                             }
                             self->admit(std::move(socket));
                             self->accept();
                           });
  }

  [[nodiscard]] std::size_t admitted() const override { return admitted_.load(); }

  void check_deadlines() override {
    const std::lock_guard lock(live_mutex_);
    for (const auto& weak : live_) {
      if (auto connection = weak.lock()) connection->check_deadline();
    }
  }

 private:
  void admit(tcp::socket socket) {
    std::error_code error;
    const auto peer = socket.remote_endpoint(error);
    if (error || !is_loopback(peer.address())) {
      socket.close(error);
      return;
    }
    const auto id = ++last_id_;
    auto connection = std::make_shared<BridgeConnection>(std::move(socket), context_, [weak = weak_from_this(), id] {
      if (auto self = weak.lock()) self->stop_waiting(id);
    });
    // The newcomer takes its place among the waiting ones before it can say hello. Beyond the
    // cap the oldest waiting one goes: a peer that holds connections open without a word
    // cannot keep the game out, since the game says hello as soon as it connects.
    std::shared_ptr<BridgeConnection> pushed_out;
    {
      const std::lock_guard lock(waiting_mutex_);
      if (!waiting_.empty() && waiting_.size() >= handshake_cap_) {
        pushed_out = waiting_.front().second.lock();
        waiting_.pop_front();
      }
      waiting_.emplace_back(id, connection);
    }
    if (pushed_out) pushed_out->drop_if_waiting();
    connection->start();
    {
      const std::lock_guard lock(live_mutex_);
      std::erase_if(live_, [](const auto& weak) { return weak.expired(); });
      live_.push_back(connection);
    }
    admitted_.fetch_add(1);
  }

  // The connection `id` is through its handshake, or refused.
  void stop_waiting(std::uint64_t id) {
    const std::lock_guard lock(waiting_mutex_);
    std::erase_if(waiting_, [id](const auto& entry) { return entry.first == id; });
  }

  asio::io_context& io_;
  tcp::acceptor acceptor_;
  std::shared_ptr<const ConnectionContext> context_;
  std::size_t handshake_cap_;
  std::uint64_t last_id_ = 0;  // accepts run one at a time
  std::mutex waiting_mutex_;
  // The connections awaiting their hello, oldest first.
  std::deque<std::pair<std::uint64_t, std::weak_ptr<BridgeConnection>>> waiting_;
  std::atomic<std::size_t> admitted_{0};
  std::mutex live_mutex_;
  std::vector<std::weak_ptr<BridgeConnection>> live_;
};

}  // namespace

std::shared_ptr<BridgeServer> serve_bridge(asio::io_context& io, platform::BridgeListener listener, std::string token,
                                           std::shared_ptr<Bridge> bridge, ServeOptions options) {
  tcp::acceptor acceptor(io);
  std::error_code error;
  acceptor.assign(tcp::v4(), listener.fd(), error);
  if (error) return nullptr;
  (void)listener.release();
  auto context =
      std::make_shared<const ConnectionContext>(ConnectionContext{std::move(bridge), std::move(token), *options.clock});
  auto server = std::make_shared<Server>(io, std::move(acceptor), std::move(context), options.handshake_cap);
  server->accept();
  return server;
}

}  // namespace orvane::bridge
