#pragma once
// What the game's first line and its peer address must be for a connection to be served.

#include <asio/ip/address.hpp>
#include <string_view>

namespace orvane::bridge {

// Whether the first line (line feed included) is a JSON object whose `hello` is the token,
// byte for byte; other members do not matter. The token is compared in constant time.
[[nodiscard]] bool is_hello(std::string_view line, std::string_view token);

// 127.0.0.0/8 or ::1.
[[nodiscard]] bool is_loopback(const asio::ip::address& address);

}  // namespace orvane::bridge
