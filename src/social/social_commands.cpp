/*
 * Binds command names to the friends, feed and vanish functions. Each handler calls its function,
 * passes a failure on as the command's error and turns a value into the command's text. The
 * handlers keep no state of their own between calls, and only the friends handler needs the
 * account services.
 */
#include "social/social_commands.hpp"

#include "common/json_write.hpp"
#include "common/url.hpp"
#include "core/app.hpp"
#include "social/friends.hpp"
#include "social/hub_feed.hpp"
#include "social/vanish.hpp"

namespace orvane::social {

using common::Result;
using core::CommandContext;

HubServices hub_services(const auth::AccountServices& services) {
  return HubServices{.clock = services.wall_clock,
                     .join = {.sleeper = services.sleeper, .attempt_limit = services.join_attempt_limit}};
}

void register_social_commands(core::CommandRegistry& registry, const auth::AccountServices& services) {
  // The services are captured by value because the handler runs after this function has returned,
  // when the reference parameter may no longer be valid.
  registry.add("friends", [services](const CommandContext& call) -> Result<std::string> {
    // The settings are asked for on each call and not once at registration.
    auto friends = fetch_friends(services.desktop_settings.load().social, call.app.session, call.app.social,
                                 hub_services(services));
    if (!friends) return common::fail(std::move(friends).error());
    return core::json_result(to_json(*friends));
  });
  registry.add("launcher_feed", [](const CommandContext& call) -> Result<std::string> {
    auto client = common::http_client();
    if (!client) return common::fail(std::move(client).error());
    return core::hub_document(fetch_launcher_feed(*client, common::hub_base_url(), call.args.text("lang")));
  });
  registry.add("vanish_choice",
               [](const CommandContext&) -> Result<std::string> { return core::json_result(to_json(vanish_choice())); });
  registry.add("set_vanish", [](const CommandContext& call) -> Result<std::string> {
    auto choice = set_vanish(call.args.boolean("enabled"));
    if (!choice) return common::fail(std::move(choice).error());
    return core::json_result(to_json(*choice));
  });
}

}  // namespace orvane::social
