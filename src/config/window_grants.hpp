#pragma once
// Which window may call which host command ("plugin:<family>|<command>"). Built in and
// never changed at run time. The launcher's own commands are not in this table: every
// window reaches the dispatcher, whose window gate decides.

#include <span>
#include <string_view>

namespace orvane::config {

struct HostGrant {
  std::string_view key;  // "plugin:window|close"
  bool tool_windows;     // also callable from `chat` and `optimization` (`main` always may)
};

// Every granted host command, grouped by family.
[[nodiscard]] std::span<const HostGrant> host_grants();

// True for a name addressed to the host ("plugin:" prefix) rather than to the dispatcher.
[[nodiscard]] bool is_host_command(std::string_view name);

// Whether the window `label` may call the host command `key`. Keys are matched exactly;
// a key outside the table is refused for every window, and a label other than `main`,
// `chat` and `optimization` gets no host command at all.
[[nodiscard]] bool host_command_allowed(std::string_view key, std::string_view label);

// The refusal text given to the page for a command the access list does not allow.
[[nodiscard]] std::string_view host_refusal_prefix();

}  // namespace orvane::config
