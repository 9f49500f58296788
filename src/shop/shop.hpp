#pragma once
// The shop: the hub's catalogue, the grades the signed-in player owns, and the start of a
// purchase, whose payment page opens in the player's browser. The core never handles
// payment data: it relays the hub's answers and guards the address it opens.

#include <functional>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/json_read.hpp"
#include "core/session_state.hpp"
#include "social/hub_session.hpp"

namespace orvane::shop {

// 1 to 40 bytes, each a-z, 0-9 or "-".
[[nodiscard]] bool valid_item(std::string_view item);
// Whether `url` begins with "https://{checkout host}/", byte for byte, and holds no space
// and no control character (the browser would read such an address otherwise than checked).
[[nodiscard]] bool checkout_page_allowed(std::string_view url, std::string_view checkout_host);
// The message of a refused checkout: the `error` code of the answer (when it reads as one)
// mapped to its text, or "Boutique indisponible ({status})".
[[nodiscard]] std::string checkout_refusal_text(long status, std::string_view body);

// Opens an address in the default browser; the failure is the opener's own text.
using UrlOpener = std::function<common::Expected<void, std::string>(const std::string& url)>;

// The bodies of `shop_catalog`, `shop_grades` and `shop_buy`. The JSON documents of the hub
// are returned as read (leniently), for the page.
[[nodiscard]] common::Result<common::Json> shop_catalog();
[[nodiscard]] common::Result<common::Json> shop_grades(core::SessionState& state, core::SocialState& social,
                                                       const social::HubServices& services);
[[nodiscard]] common::Status shop_buy(const UrlOpener& open, std::string_view item, core::SessionState& state,
                                      core::SocialState& social, const social::HubServices& services);

}  // namespace orvane::shop
