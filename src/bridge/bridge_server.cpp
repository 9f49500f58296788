#include "bridge/bridge_server.hpp"

#include <atomic>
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
    if (error || !is_loopback(peer.address()) || !take_handshake_slot()) {
      socket.close(error);
      return;
    }
    auto connection = std::make_shared<BridgeConnection>(std::move(socket), context_, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->awaiting_hello_.fetch_sub(1);
    });
    connection->start();
    {
      const std::lock_guard lock(live_mutex_);
      std::erase_if(live_, [](const auto& weak) { return weak.expired(); });
      live_.push_back(connection);
    }
    admitted_.fetch_add(1);
  }

  bool take_handshake_slot() {
    auto count = awaiting_hello_.load();
    do {
      if (count >= handshake_cap_) return false;
    } while (!awaiting_hello_.compare_exchange_weak(count, count + 1));
    return true;
  }

  asio::io_context& io_;
  tcp::acceptor acceptor_;
  std::shared_ptr<const ConnectionContext> context_;
  std::size_t handshake_cap_;
  std::atomic<std::size_t> awaiting_hello_{0};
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
