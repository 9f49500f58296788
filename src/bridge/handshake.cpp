/*
 * Two stateless checks, one on a connection's first line and one on its peer address, both
 * answering false for input that does not fit.
 */
#include "bridge/handshake.hpp"

#include <openssl/crypto.h>

#include "common/json_read.hpp"

namespace orvane::bridge {

bool is_hello(std::string_view line, std::string_view token) {
  const auto parsed = common::parse_strict(line);
  if (!parsed || !parsed->is_object()) return false;
  const auto hello = parsed->find("hello");
  if (hello == parsed->end() || !hello->is_string()) return false;
  const auto& given = hello->get_ref<const std::string&>();
  // The sizes must match first, since CRYPTO_memcmp reads token.size() bytes from both sides and
  // would run past a shorter `given`.
  return given.size() == token.size() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

bool is_loopback(const asio::ip::address& address) {
  if (address.is_v4()) return (address.to_v4().to_uint() >> 24) == 127;
  return address.is_v6() && address.to_v6() == asio::ip::address_v6::loopback();
}

}  // namespace orvane::bridge
