#pragma once
// The shop's commands: the catalogue, the player's grades and the checkout.

#include "auth/account_services.hpp"
#include "core/command_registry.hpp"

namespace orvane::shop {

// Registers shop_catalog, shop_grades and shop_buy.
void register_shop_commands(core::CommandRegistry& registry, const auth::AccountServices& services);

}  // namespace orvane::shop
