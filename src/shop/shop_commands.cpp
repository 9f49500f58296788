/*
 * Binds the shop's functions to command names: each handler takes the session and social state
 * from the app of the call, runs the shop function to its end and turns the result into the
 * command's answer.
 */
#include "shop/shop_commands.hpp"

#include "core/app.hpp"
#include "shop/shop.hpp"
#include "social/social_commands.hpp"

namespace orvane::shop {

using common::Result;
using core::CommandContext;

void register_shop_commands(core::CommandRegistry& registry, const auth::AccountServices& services) {
  registry.add("shop_catalog", [](const CommandContext&) { return core::hub_document(shop_catalog()); });
  // The account services are captured by copy, since the handler runs after this registration has
  // returned.
  registry.add("shop_grades", [services](const CommandContext& call) {
    return core::hub_document(shop_grades(call.app.session, call.app.social, social::hub_services(services)));
  });
  registry.add("shop_buy", [services](const CommandContext& call) -> Result<std::string> {
    core::Host& host = call.app.host;
    // Holds the host by reference, which suffices because shop_buy uses the opener only while it
    // runs.
    const UrlOpener open = [&host](const std::string& url) { return host.open_url(url); };
    auto bought =
        shop_buy(open, call.args.text("item"), call.app.session, call.app.social, social::hub_services(services));
    if (!bought) return common::fail(std::move(bought).error());
    // A purchase has no data to return, so success is a JSON null.
    return core::json_null();
  });
}

}  // namespace orvane::shop
