/*
 * Posts a session join and repeats it as long as the failure looks temporary. The request is built
 * once, before the loop, so all attempts use the same body and the same server address even if the
 * settings change during a wait. The waits go through the caller's sleeper, and the call blocks
 * until a final answer.
 */
#include "auth/mojang_join.hpp"

#include <array>

#include "common/http_status.hpp"
#include "common/json_write.hpp"
#include "common/settings.hpp"
#include "common/url.hpp"

namespace orvane::auth {
namespace {

// The length of this table also sets the number of attempts: one more than there are waits.
constexpr std::array<std::chrono::milliseconds, 2> retry_waits{std::chrono::milliseconds(1000),
                                                               std::chrono::milliseconds(2500)};

std::string status_text(long status) {
  return std::to_string(status) + " " + std::string(common::reason_phrase(status));
}

}  // namespace

// Dashes are dropped wherever they stand, so "12ab-34cd" is sent as "12ab34cd"; nothing else about
// the id is checked.
std::string join_body(std::string_view access_token, std::string_view profile_id, std::string_view server_id) {
  std::string selected;
  for (const char c : profile_id)
    if (c != '-') selected.push_back(c);
  return common::write_compact(common::OrderedJson{
      {"accessToken", std::string(access_token)}, {"selectedProfile", selected}, {"serverId", std::string(server_id)}});
}

common::Status join_mojang_session(common::HttpClient& client, std::string_view access_token,
                                   std::string_view profile_id, std::string_view server_id, const JoinTiming& timing) {
  const common::HttpRequest request{
      .method = "POST",
      .url = common::join_url(common::current_settings()->mojang_session, "/session/minecraft/join"),
      .headers = {{"Content-Type", "application/json"}},
      .body = join_body(access_token, profile_id, server_id),
      .range_from = {},
      .on_body_start = {}};
  for (std::size_t failed = 0;; ++failed) {
    auto response = client.send_within(request, timing.attempt_limit);
    // `failed` counts the attempts already lost, so it is 2 on the third send, which equals the
    // table size and allows no further wait.
    const bool last = failed == retry_waits.size();
    if (response) {
      const long status = response->status;
      if (status >= 200 && status <= 299) return {};
      const bool transient = status == 429 || (status >= 500 && status <= 599);
      if (!transient)
        return common::fail_message("session Minecraft refusée par Mojang (" + status_text(status) +
                                    "), reconnectez-vous");
      if (last)
        return common::fail_message("serveurs de Mojang indisponibles (" + status_text(status) +
                                    "), réessayez dans un instant");
    } else if (last) {
      return common::fail(std::move(response).error());
    }
    // Reached only when `last` is false, since both branches above return otherwise; that keeps
    // the index at 0 or 1.
    timing.sleeper.sleep_for(retry_waits[failed], {});
  }
}

}  // namespace orvane::auth
