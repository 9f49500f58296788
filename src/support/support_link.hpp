#pragma once
// Support links: "orvane://support/logs", with an optional ticket number in its query, asks
// the launcher for the player's logs. The request waits in one process-wide slot until the
// page takes it; the launcher window comes forward and the page hears "support-logs-request".

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/app.hpp"

namespace orvane::support {

inline constexpr const char* support_request_event = "support-logs-request";

struct SupportRequest {
  std::optional<std::uint32_t> ticket;  // greater than 0 when present
  friend bool operator==(const SupportRequest&, const SupportRequest&) = default;
};

// {"ticket": number or null}.
[[nodiscard]] std::string support_request_json(const SupportRequest& request);

// The parts of an absolute URL that a support link is judged on; none for a text that is not
// a URL (no scheme of a letter then letters, digits, "+", "-" or "."; a space or a control
// character anywhere). The scheme is lowercased; the host is present only after "//" and
// kept as written; the query and fragment are without their "?" and "#".
struct LinkParts {
  std::string scheme;
  std::optional<std::string> host;
  std::string path;
  std::optional<std::string> query;
};
[[nodiscard]] std::optional<LinkParts> parse_link(std::string_view url);

// The request of a support link: scheme "orvane", host "support" exactly, and the path
// "/logs" once every trailing "/" is removed; none for any other link. The ticket is the
// value of the first "ticket" pair of the form-decoded query when it reads as a decimal
// number from 1 to 4294967295 (one optional leading "+").
[[nodiscard]] std::optional<SupportRequest> support_request_of(std::string_view url);

// The process-wide slot of the pending request.
class SupportRequestSlot {
 public:
  void store(SupportRequest request);
  // The pending request, leaving the slot empty.
  [[nodiscard]] std::optional<SupportRequest> take();

 private:
  std::mutex mutex_;
  std::optional<SupportRequest> pending_;
};

[[nodiscard]] SupportRequestSlot& pending_support_request();

// One delivery of links: ignored whole when a text is not a URL; otherwise the first support
// link among them is stored in `slot`, `main` is shown and the event is sent. Links that are
// not support links change nothing.
void handle_support_deep_link(core::App& app, SupportRequestSlot& slot, std::span<const std::string> urls);

// Handles the link of the command line of this start, then every later delivery (a second
// start's link) through `app.deep_links`.
void register_support_deep_link(core::App& app);

}  // namespace orvane::support
