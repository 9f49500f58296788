#pragma once
// The token chain from a Microsoft access token to the player's Minecraft session: Xbox Live
// user authentication, XSTS authorisation for Minecraft services, the Minecraft services
// login and the profile query, strictly in this order. Every refusal becomes a French
// message naming the step; nothing is retried and nothing is stored here.

#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "common/json_read.hpp"
#include "common/settings.hpp"
#include "core/session_state.hpp"

namespace orvane::auth {

// The host name of a base address ("https://host:port/path" gives "host").
[[nodiscard]] std::string host_name_of(std::string_view base);

// The request bodies, as the services receive them (members in ascending name order).
[[nodiscard]] std::string xbox_user_auth_body(const common::Settings& settings, std::string_view microsoft_token);
[[nodiscard]] std::string xsts_body(const common::Settings& settings, std::string_view xbox_token);
[[nodiscard]] std::string minecraft_login_body(std::string_view user_hash, std::string_view xsts_token);

// The message of an XSTS refusal, chosen by the answer's `XErr`.
[[nodiscard]] std::string xsts_refusal_text(const common::Json& answer, std::string_view xbox_website);

// The user hash, or "XSTS : identifiant absent" without one.
[[nodiscard]] common::Result<std::string> require_user_hash(const std::optional<std::string>& user_hash);

// Runs the four steps with the caller's client; the session or the first step's failure.
[[nodiscard]] common::Result<core::MinecraftSession> minecraft_sign_in(common::HttpClient& client,
                                                                       const common::Settings& settings,
                                                                       std::string_view microsoft_token);

}  // namespace orvane::auth
