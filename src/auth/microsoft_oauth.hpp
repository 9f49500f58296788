#pragma once
// Microsoft's OAuth 2.0 endpoints as the sign-in uses them: the device authorization
// request and the token request of both grants (device code, refresh token). Requests are
// form-encoded POSTs; answers are read whatever their HTTP status, as the grant's rules say.

#include <cstdint>
#include <optional>
#include <string>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "common/json_read.hpp"
#include "common/settings.hpp"

namespace orvane::auth {

inline constexpr const char* oauth_scope = "XboxLive.signin offline_access";

// The device authorization answer; the result of `login_begin` and the argument `code` of
// `login_finish`. Every member is required.
struct DeviceCode {
  std::string user_code;
  std::string device_code;
  std::string verification_uri;
  std::uint64_t interval = 0;    // seconds between two polls
  std::uint64_t expires_in = 0;  // seconds during which the code can be redeemed
};

// Throws `common::JsonReadError` unless `value` is an object with the five members.
[[nodiscard]] DeviceCode read_device_code(const common::Json& value);
// The five members in declaration order.
[[nodiscard]] common::OrderedJson to_json(const DeviceCode& code);

// A token answer, for both grants; every member may be absent.
struct TokenResp {
  std::optional<std::string> access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::string> error;
  std::optional<std::string> error_description;
};

[[nodiscard]] TokenResp read_token_resp(const common::Json& value);

// A token answer with the HTTP status it came with.
struct TokenAnswer {
  long status = 0;
  TokenResp token;
};

// POSTs `client_id` and the scope to the device authorization endpoint. A status outside
// 200..299 fails with "Microsoft refuse la demande de code : {error_description}".
[[nodiscard]] common::Result<DeviceCode> request_device_code(common::HttpClient& client,
                                                             const common::Settings& settings);

// POSTs one grant to the token endpoint: `grant_type` and `client_id` first, then `fields`.
// A transport failure or a body that is not a `TokenResp` fails with the network kind.
[[nodiscard]] common::Result<TokenAnswer> request_token(common::HttpClient& client, const common::Settings& settings,
                                                        std::string grant_type, const common::HttpFields& fields);

}  // namespace orvane::auth
