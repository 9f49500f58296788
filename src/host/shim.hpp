#pragma once
// The script injected into every document of the launcher's origin, and the envelope of
// its messages. The page sees `window.__orvane`:
//   invoke(name, args)  -> Promise resolving with the JSON result or rejecting with the text
//   listen(event, fn)   -> Promise of a function that stops listening
//   unlisten(event, id)
//   softwareRendering   -> true when the window draws without a GPU, so that the page keeps
//                          its animations cheap
// Calls go through the "orvane" script message handler with reply; events come back as
// arguments of a function call, never as script text.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/page_message.hpp"

namespace orvane::host {

inline constexpr const char* message_handler_name = "orvane";

[[nodiscard]] std::string shim_source(bool software_rendering);

// The body called to deliver events, in order: `events` maps "0", "1"... to objects with the
// event's name in `event` and its payload as JSON text in `payload`.
inline constexpr std::string_view deliver_events_body = "window.__orvane.__deliver(events);";

// Larger page messages are refused before they are read.
inline constexpr std::size_t max_page_message_bytes = std::size_t{16} * 1024 * 1024;

using core::PageMessage;
using core::parse_page_message;
using core::string_member;

// The reply envelope the shim unwraps: {"ok":true,"value":<json>} or {"ok":false,"error":"<text>"}.
[[nodiscard]] std::string reply_success(std::string_view json_value);
[[nodiscard]] std::string reply_failure(std::string_view text);

}  // namespace orvane::host
