/*
 * Connects the page's account, friends, shop, feed and vanish commands to the modules that do the
 * work. The sign-in bodies and those hub bodies that need clocks or waits share one `Accounts`
 * object, from which they build the service bundle for each call. A body passes a module's failure
 * on as the command's error and otherwise answers with JSON text, or null when there is nothing to
 * show. One cancel switch in that shared object links `login_cancel` and the function returned to
 * the caller with the sign-in.
 */
#include "lib/account_commands.hpp"

#include <memory>

#include "auth/login.hpp"
#include "common/json_write.hpp"
#include "common/url.hpp"
#include "desktop/desktop_settings.hpp"
#include "desktop/player_skin.hpp"
#include "lib/app.hpp"
#include "lib/vanish.hpp"
#include "shop/shop.hpp"
#include "social/friends.hpp"
#include "social/hub_feed.hpp"

namespace orvane::lib {
namespace {

using common::Result;

// What the registered bodies share for the life of the process.
struct Accounts {
  explicit Accounts(AccountServices given) : services(std::move(given)) {}

  // Builds the bundle for one call, with a token store over the shared credential store. `cancel`
  // comes from the shared member, not from a new switch, because otherwise `login_cancel` could
  // not reach a sign-in started by another command.
  auth::LoginServices login() {
    return auth::LoginServices{.sleeper = services.sleeper,
                               .clock = services.steady_clock,
                               .tokens = auth::RefreshTokenStore(services.credentials, services.platform),
                               .cancel = cancel};
  }
  // The join limit travels inside the nested `join` member, next to the sleeper that its waits
  // use.
  [[nodiscard]] social::HubServices hub() const {
    return social::HubServices{.clock = services.wall_clock,
                               .join = {.sleeper = services.sleeper, .attempt_limit = services.join_attempt_limit}};
  }

  // Mostly references: the sleeper, clocks, credential store and platform must outlive every
  // registered body and the returned cancel function.
  AccountServices services;
  auth::LoginCancel cancel;
};

// Hub documents go to the page compact with their members sorted.
Result<std::string> hub_document(Result<common::Json> document) {
  // Taking the whole result lets callers wrap a fetch in one expression; a failure passes through
  // with its error unchanged.
  if (!document) return common::fail(std::move(document).error());
  return common::write_sorted_compact(*document);
}

void register_sign_in(CommandRegistry& registry, const std::shared_ptr<Accounts>& accounts) {
  // First half of a sign-in: the code returned here goes to the page, which gives it back to
  // `login_finish`.
  registry.add("login_begin", [accounts](const CommandContext& call) -> Result<std::string> {
    auto login = accounts->login();
    auto code = auth::login_begin(login, call.app.session);
    if (!code) return common::fail(std::move(code).error());
    return json_result(auth::to_json(*code));
  });
  registry.add("login_finish", [accounts](const CommandContext& call) -> Result<std::string> {
    // The code comes back from the page as an argument, so it is read again as a record; an
    // unreadable one fails before any login services are built.
    auto code = call.args.record("code", auth::read_device_code);
    if (!code) return common::fail_message(std::move(code).error());
    auto login = accounts->login();
    auto profile = auth::login_finish(login, call.app.session, *code);
    if (!profile) return common::fail(std::move(profile).error());
    return json_result(auth::to_json(*profile));
  });
  registry.add("login_restore", [accounts](const CommandContext& call) -> Result<std::string> {
    auto login = accounts->login();
    auto profile = auth::login_restore(login, call.app.session);
    if (!profile) return common::fail(std::move(profile).error());
    // Two layers are unwrapped: the result was checked above, and the optional inside it is empty
    // when there is no profile to restore, which the page gets as null and not as an error.
    return *profile ? json_result(auth::to_json(**profile)) : json_null();
  });
  // Passes the social state along with the session, unlike the other sign-in commands. The page
  // gets null, with no outcome to examine.
  registry.add("logout", [accounts](const CommandContext& call) -> Result<std::string> {
    auto login = accounts->login();
    auth::logout(login, call.app.session, call.app.social);
    return json_null();
  });
  // Touches only the shared switch; a sign-in under way still answers through its own command.
  registry.add("login_cancel", [accounts](const CommandContext&) -> Result<std::string> {
    accounts->cancel.cancel();
    return json_null();
  });
}

void register_hub_services(CommandRegistry& registry, const std::shared_ptr<Accounts>& accounts) {
  registry.add("friends", [accounts](const CommandContext& call) -> Result<std::string> {
    // The setting is asked for at each call. An unset function counts as off, and testing it first
    // matters because calling an empty std::function throws.
    const bool social_on = accounts->services.social_enabled && accounts->services.social_enabled();
    auto friends = social::fetch_friends(social_on, call.app.session, call.app.social, accounts->hub());
    if (!friends) return common::fail(std::move(friends).error());
    return json_result(social::to_json(*friends));
  });
  registry.add("player_skin", [](const CommandContext& call) -> Result<std::string> {
    auto skin = desktop::player_skin(call.app.session);
    if (!skin) return common::fail(std::move(skin).error());
    // A missing skin is a normal answer, sent as null; only a failed lookup becomes an error.
    return *skin ? json_result(**skin) : json_null();
  });
  registry.add("shop_catalog", [](const CommandContext&) { return hub_document(shop::shop_catalog()); });
  registry.add("shop_grades", [accounts](const CommandContext& call) {
    return hub_document(shop::shop_grades(call.app.session, call.app.social, accounts->hub()));
  });
  registry.add("shop_buy", [accounts](const CommandContext& call) -> Result<std::string> {
    Host& host = call.app.host;
    // Gives the shop a plain function in place of the whole host. It borrows the host by
    // reference, so it must not be used after the host is gone.
    const shop::UrlOpener open = [&host](const std::string& url) { return host.open_url(url); };
    auto bought = shop::shop_buy(open, call.args.text("item"), call.app.session, call.app.social, accounts->hub());
    if (!bought) return common::fail(std::move(bought).error());
    return json_null();
  });
  registry.add("launcher_feed", [](const CommandContext& call) -> Result<std::string> {
    auto client = common::http_client();
    if (!client) return common::fail(std::move(client).error());
    return hub_document(social::fetch_launcher_feed(*client, common::hub_base_url(), call.args.text("lang")));
  });
}

// Needs no `Accounts`: neither command uses the shared services or the cancel switch.
void register_vanish(CommandRegistry& registry) {
  registry.add("vanish_choice",
               [](const CommandContext&) -> Result<std::string> { return json_result(to_json(vanish_choice())); });
  registry.add("set_vanish", [](const CommandContext& call) -> Result<std::string> {
    // The page receives the choice that `set_vanish` returned, not an echo of the argument it
    // sent.
    auto choice = set_vanish(call.args.boolean("enabled"));
    if (!choice) return common::fail(std::move(choice).error());
    return json_result(to_json(*choice));
  });
}

}  // namespace

// The reference members are bound to objects obtained from the system functions, so this bundle
// owns none of them. `social_enabled` loads the desktop settings anew on each call rather than
// capturing a value now.
AccountServices system_account_services() {
  return AccountServices{.sleeper = common::system_sleeper(),
                         .steady_clock = common::system_steady_clock(),
                         .wall_clock = common::system_wall_clock(),
                         .credentials = platform::system_credential_store(),
                         .platform = platform::current_platform(),
                         .join_attempt_limit = std::chrono::milliseconds(8000),
                         .social_enabled = [] { return desktop::load_desktop_settings().social; }};
}

std::function<void()> register_account_commands(CommandRegistry& registry, AccountServices services) {
  // Shared ownership keeps the object alive as long as any registered body or the returned
  // function exists, so the cancel function stays usable even after the registry is destroyed.
  auto accounts = std::make_shared<Accounts>(std::move(services));
  register_sign_in(registry, accounts);
  register_hub_services(registry, accounts);
  register_vanish(registry);
  return [accounts] { accounts->cancel.cancel(); };
}

}  // namespace orvane::lib
