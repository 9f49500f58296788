/*
 * Takes a call from the page through the window gate, the command lookup and the argument decoding
 * to its body, and turns each way out into an answer on the call's `PendingCall`. Main-thread
 * commands run to their end before `dispatch_command` returns; the others are moved into a
 * blocking task that goes through the same `run_command`.
 */
#include "core/dispatcher.hpp"

#include <exception>
#include <memory>

#include "core/command_args.hpp"
#include "core/command_table.hpp"

namespace orvane::core {
namespace {

std::string internal_error_text(const std::exception& e) { return std::string("erreur interne : ") + e.what(); }

// Decodes the arguments, runs the body and answers the call.
void run_command(App& app, const CommandSpec& spec, const CommandBody& body, const common::Json& arguments,
                 const CallingWindow& window, PendingCall& reply) {
  auto args = decode_arguments(spec, arguments);
  if (!args) {
    reply.reject(std::move(args).error());
    return;
  }
  try {
    auto result = body(CommandContext{app, window, *args});
    if (result) {
      reply.resolve(std::move(*result));
    } else {
      reply.reject(result.error().display());
    }
  } catch (const std::exception& e) {
    reply.reject(internal_error_text(e));
  }
}

}  // namespace

std::string unknown_command_text(std::string_view name) {
  std::string text = "command ";
  text.append(name).append(" not found");
  return text;
}

bool dispatch_command(App& app, CommandCall call) {
  const CommandSpec* spec = find_command(call.name);
  // The gate comes before the unknown-name answer, so a tool window gets the same refusal for a
  // missing command as for a reserved one, and the result is true in both cases.
  if (call.window.label != "main" && (spec == nullptr || !spec->tool_window)) {
    call.reply.reject(window_gate_text);
    return true;
  }
  const CommandBody* body = spec == nullptr ? nullptr : app.commands.find(call.name);
  if (body == nullptr) {
    call.reply.reject(unknown_command_text(call.name));
    return false;
  }

  if (spec->runs == Runs::main) {
    run_command(app, *spec, *body, call.arguments, call.window, call.reply);
    return true;
  }
  // `std::function` needs a copyable closure and `PendingCall` can only be moved, so the call is
  // shared; the handler below can then still reject it.
  auto moved = std::make_shared<CommandCall>(std::move(call));
  try {
    app.tasks.post_blocking(
        [&app, spec, body, moved] { run_command(app, *spec, *body, moved->arguments, moved->window, moved->reply); });
  } catch (const std::exception& e) {
    // No thread could be started for the body: the call fails with the system's reason.
    moved->reply.reject(internal_error_text(e));
  }
  return true;
}

}  // namespace orvane::core
