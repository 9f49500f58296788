/*
 * Turns links given to the launcher into a support request the page can collect. A link is split
 * into parts, checked against the one accepted form, and its ticket read from the query. The
 * result goes into a slot guarded by a mutex, then the window is shown and the page is told. The
 * page may therefore act on the event or ask for the slot's content later.
 */
#include "support/support_link.hpp"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "common/json_write.hpp"
#include "common/text.hpp"
#include "common/url.hpp"

namespace orvane::support {
namespace {

// A form-encoded name or value: "+" is a space, "%XX" the byte XX (a "%" without two hex
// digits stays as it is), invalid UTF-8 replaced.
std::string form_decode(std::string_view text) {
  // Pluses are replaced before the percent decoding, so that an encoded one survives: "a+b%2Bc"
  // becomes "a b+c".
  std::string plus_as_space(text);
  std::replace(plus_as_space.begin(), plus_as_space.end(), '+', ' ');
  return common::utf8_lossy(common::percent_decode(plus_as_space));
}

std::optional<std::uint32_t> ticket_of(const std::optional<std::string>& query) {
  if (!query) return std::nullopt;
  std::string_view rest = *query;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    // The name is decoded too, so "%74icket=7" also counts. The first match decides alone:
    // "ticket=0&ticket=5" gives no ticket.
    if (form_decode(pair.substr(0, equals)) != "ticket") continue;
    const auto ticket = common::read_decimal_u32(
        equals == std::string_view::npos ? std::string() : form_decode(pair.substr(equals + 1)));
    // An unreadable number is an empty optional, which differs from 0 and is returned as it is on
    // the next line; both cases end without a ticket.
    if (ticket == 0U) return std::nullopt;
    return ticket;
  }
  return std::nullopt;
}

bool valid_scheme(std::string_view scheme) {
  // The cast matters: the character tests are undefined for a negative `char`, which a non-ASCII
  // byte can be.
  if (scheme.empty() || std::isalpha(static_cast<unsigned char>(scheme.front())) == 0) return false;
  for (const char c : scheme)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

std::string support_request_json(const SupportRequest& request) {
  common::OrderedJson json = common::OrderedJson::object();
  json["ticket"] = request.ticket ? common::OrderedJson(*request.ticket) : common::OrderedJson(nullptr);
  return common::write_compact(json);
}

std::optional<LinkParts> parse_link(std::string_view url) {
  if (common::has_space_or_control(url)) return std::nullopt;
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || !valid_scheme(url.substr(0, colon))) return std::nullopt;
  LinkParts parts;
  parts.scheme = common::ascii_lowercase(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  // The fragment goes first, since it may hold a "?" that must not start a query: "x:/a#b?c" has
  // none.
  rest = rest.substr(0, rest.find('#'));
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    parts.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (const std::size_t port = authority.rfind(':'); port != std::string_view::npos)
      authority = authority.substr(0, port);
    parts.host = std::string(authority);
  }
  parts.path = std::string(rest);
  return parts;
}

std::optional<SupportRequest> support_request_of(std::string_view url) {
  const auto parts = parse_link(url);
  if (!parts || parts->scheme != "orvane" || parts->host != "support") return std::nullopt;
  std::string_view path = parts->path;
  while (path.ends_with('/')) path.remove_suffix(1);
  if (path != "/logs") return std::nullopt;
  return SupportRequest{ticket_of(parts->query)};
}

void SupportRequestSlot::store(SupportRequest request) {
  std::lock_guard lock(mutex_);
  // Replaces a request nobody has taken yet: only the latest is kept.
  pending_ = request;
}

std::optional<SupportRequest> SupportRequestSlot::take() {
  std::lock_guard lock(mutex_);
  // Read and emptied under one lock, so two callers cannot both get the same request.
  return std::exchange(pending_, std::nullopt);
}

SupportRequestSlot& pending_support_request() {
  static SupportRequestSlot slot;
  return slot;
}

void handle_support_deep_link(core::App& app, SupportRequestSlot& slot, std::span<const std::string> urls) {
  // A separate pass before any action, so that a bad text at the end of the list still stops the
  // links before it.
  for (const auto& url : urls)
    if (!parse_link(url)) return;
  for (const auto& url : urls) {
    const auto request = support_request_of(url);
    if (!request) continue;
    // Stored before the event is sent, so a page that reacts at once finds the request, and one
    // not yet listening can still take it later.
    slot.store(*request);
    app.host.show_window("main");
    app.host.emit_event(support_request_event, support_request_json(*request));
    return;
  }
}

void register_support_deep_link(core::App& app) {
  if (app.start_link) handle_support_deep_link(app, pending_support_request(), std::span(&*app.start_link, 1));
  app.deep_links = [&app](std::span<const std::string> urls) {
    handle_support_deep_link(app, pending_support_request(), urls);
  };
}

}  // namespace orvane::support
