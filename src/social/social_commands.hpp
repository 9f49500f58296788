#pragma once
// The commands of the hub's social side: friends, the news feed and the staff vanish switch.

#include "auth/account_services.hpp"
#include "core/command_registry.hpp"
#include "social/hub_session.hpp"

namespace orvane::social {

// The hub-session services that friends and the shop share.
[[nodiscard]] HubServices hub_services(const auth::AccountServices& services);

// Registers friends, launcher_feed, vanish_choice and set_vanish.
void register_social_commands(core::CommandRegistry& registry, const auth::AccountServices& services);

}  // namespace orvane::social
