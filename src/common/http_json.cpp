#include "common/http_json.hpp"

#include <string>

namespace orvane::common {

CommandError decode_error(std::string_view detail) {
  // The parser quotes the text around a syntax error ("; last read: '...'"), which may be
  // part of a token: the position and the kind of fault are enough.
  if (const auto quoted = detail.find("; last read: "); quoted != std::string_view::npos)
    detail = detail.substr(0, quoted);
  return CommandError::network("error decoding response body: " + std::string(detail));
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
