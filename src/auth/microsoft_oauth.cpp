/*
 * Sends the two form posts of the device code sign-in and turns their JSON answers into
 * `DeviceCode` and `TokenAnswer`. Both requests take their address from the settings passed in,
 * hand a transport failure on as it is, then parse the body. They differ over the status:
 * `request_device_code` turns a refusal into a failure, while `request_token` returns the status
 * beside the parsed answer and leaves the verdict to its caller.
 */
#include "auth/microsoft_oauth.hpp"

#include "common/http_json.hpp"
#include "common/url.hpp"

namespace orvane::auth {
namespace {

std::string oauth_url(const common::Settings& settings, std::string_view endpoint) {
  return common::join_url(settings.microsoft_login, "/consumers/oauth2/v2.0" + std::string(endpoint));
}

std::optional<std::string> optional_text(const common::ObjectReader& reader, const std::string& key) {
  return reader.optional(key, common::read_string);
}

}  // namespace

DeviceCode read_device_code(const common::Json& value) {
  const common::ObjectReader reader(value, "DeviceCode");
  return DeviceCode{.user_code = reader.required("user_code", common::read_string),
                    .device_code = reader.required("device_code", common::read_string),
                    .verification_uri = reader.required("verification_uri", common::read_string),
                    .interval = reader.required("interval", common::read_u64),
                    .expires_in = reader.required("expires_in", common::read_u64)};
}

common::OrderedJson to_json(const DeviceCode& code) {
  return common::OrderedJson{{"user_code", code.user_code},
                             {"device_code", code.device_code},
                             {"verification_uri", code.verification_uri},
                             {"interval", code.interval},
                             {"expires_in", code.expires_in}};
}

// Success and refusal answers go through this one reader, since no member is required. A caller
// has to test `access_token` before using it: a successful read does not mean that a token was
// granted.
TokenResp read_token_resp(const common::Json& value) {
  const common::ObjectReader reader(value, "TokenResp");
  return TokenResp{.access_token = optional_text(reader, "access_token"),
                   .refresh_token = optional_text(reader, "refresh_token"),
                   .error = optional_text(reader, "error"),
                   .error_description = optional_text(reader, "error_description")};
}

common::Result<DeviceCode> request_device_code(common::HttpClient& client, const common::Settings& settings) {
  auto response = client.post_form(oauth_url(settings, "/devicecode"),
                                   {{"client_id", settings.oauth_client_id}, {"scope", oauth_scope}});
  if (!response) return common::fail(std::move(response).error());
  // The body is parsed before the status is looked at because a refusal carries its explanation
  // there. A refusal whose body is not JSON therefore fails with the error of `json_body`, not
  // with the message below.
  auto body = common::json_body(*response);
  if (!body) return common::fail(std::move(body).error());
  if (response->status < 200 || response->status > 299) {
    // Stays in place when the body is not an object, or when `error_description` is missing or not
    // a string.
    std::string description = "erreur inconnue";
    if (body->is_object()) {
      const auto found = body->find("error_description");
      if (found != body->end() && found->is_string()) description = found->get<std::string>();
    }
    return common::fail_message("Microsoft refuse la demande de code : " + description);
  }
  // `read_device_code` throws, whereas callers of this function expect a `Result`. A 200 answer
  // without `interval`, for example, becomes a JSON error here.
  try {
    return read_device_code(*body);
  } catch (const common::JsonReadError& e) {
    return common::fail(common::CommandError::json(e.what()));
  }
}

common::Result<TokenAnswer> request_token(common::HttpClient& client, const common::Settings& settings,
                                          std::string grant_type, const common::HttpFields& fields) {
  common::HttpFields form{{"grant_type", std::move(grant_type)}, {"client_id", settings.oauth_client_id}};
  form.insert(form.end(), fields.begin(), fields.end());
  auto response = client.post_form(oauth_url(settings, "/token"), form);
  if (!response) return common::fail(std::move(response).error());
  // The status is not tested: a 400 with `{"error":"authorization_pending"}` is a successful
  // result holding status 400 and `token.error`, which lets a polling caller go on waiting.
  auto token = common::read_body(*response, read_token_resp);
  if (!token) return common::fail(std::move(token).error());
  return TokenAnswer{.status = response->status, .token = std::move(*token)};
}

}  // namespace orvane::auth
