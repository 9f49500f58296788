#pragma once
// The one entry point of the page's calls to the core: window gate, lookup, argument
// decoding, then the body at once on the main thread or as a task.

#include <string>
#include <string_view>

#include "common/json_read.hpp"
#include "core/app.hpp"
#include "core/pending_call.hpp"

namespace orvane::core {

inline constexpr const char* window_gate_text = "commande réservée à la fenêtre du launcher";

struct CommandCall {
  std::string name;
  common::Json arguments;
  CallingWindow window;
  PendingCall reply;
};

// The host's answer to a name that no command serves.
[[nodiscard]] std::string unknown_command_text(std::string_view name);

// Called on the main thread; every call is answered exactly once. Returns whether the call
// was taken: true when a command answers it, false for a name that no command serves (it
// is then rejected with `unknown_command_text`). Calls from windows other than `main` may only use the
// commands marked for tool windows; any other name, unknown ones included, is refused.
[[nodiscard]] bool dispatch_command(App& app, CommandCall call);

}  // namespace orvane::core
