#pragma once
// The web processes run inside WebKit's bubblewrap sandbox. WebKit gives no way to learn
// whether the sandbox can start: when bubblewrap fails (no user namespaces, a container
// that forbids them, bubblewrap missing), the first web view aborts the whole process. So
// bubblewrap is tried once, as WebKit would run it, before the sandbox is turned on.

#include <string>

#include "common/expected.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace orvane::host {

// Where Debian's WebKitGTK runs bubblewrap from (a fixed path, not looked up in PATH).
inline constexpr const char* webkit_bwrap_path = "/usr/bin/bwrap";

// Runs `bwrap` with the namespaces WebKit asks of it (PID, network, UTS, with /proc and
// /dev mounted) around a command that does nothing. On failure, the reason: bubblewrap's
// own message when it ran, the spawn error otherwise.
[[nodiscard]] common::Expected<void, std::string> probe_web_sandbox(const char* bwrap = webkit_bwrap_path);

// Turns the sandbox on for `context` (before its first web view) when the probe passes;
// otherwise says why on standard error and leaves the web processes unsandboxed.
void enable_web_sandbox(WebKitWebContext* context);

// WebKit may still start the web processes outside bubblewrap after the sandbox was turned
// on (it does so by itself in some containers). Once a web process runs, call this: the first
// call looks at the launcher's web processes and, when one is not under bubblewrap, says on
// standard error that the pages run without the sandbox. Later calls do nothing.
void confirm_web_sandbox();

}  // namespace orvane::host
