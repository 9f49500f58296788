/*
 * Turns an HTTP answer into parsed JSON or a network error, passing each parser message through
 * the quote stripping before it reaches the error text.
 */
#include "common/http_json.hpp"

#include <string>

namespace orvane::common {

std::string_view without_quoted_input(std::string_view parse_error) {
  // When the marker is absent, find gives npos and the whole text is kept; the result is a view
  // into the argument.
  return parse_error.substr(0, parse_error.find("; last read: "));
}

CommandError decode_error(std::string_view detail) {
  return CommandError::network("error decoding response body: " + std::string(without_quoted_input(detail)));
}

Result<Json> json_body(const HttpResponse& response) {
  auto parsed = parse_strict(response.body);
  if (!parsed) return fail(decode_error(parsed.error()));
  return std::move(*parsed);
}

Result<Json> lenient_json_body(const HttpResponse& response) {
  auto parsed = parse_lenient(response.body);
  if (!parsed) return fail(decode_error(parsed.error()));
  return std::move(*parsed);
}

HttpFields bearer_header(std::string_view token) { return {{"Authorization", "Bearer " + std::string(token)}}; }

}  // namespace orvane::common
