#pragma once
// The sign-in commands and the player's skin.

#include <functional>

#include "auth/account_services.hpp"
#include "core/command_registry.hpp"

namespace orvane::auth {

// Registers login_begin, login_finish, login_restore, login_cancel, logout and player_skin.
// The sign-in's cancel switch is shared by the commands registered here; the returned
// function sets it, as `login_cancel` does (for the exit of the process).
[[nodiscard]] std::function<void()> register_auth_commands(core::CommandRegistry& registry, AccountServices services);

}  // namespace orvane::auth
