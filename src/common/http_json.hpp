#pragma once
// Reading HTTP answer bodies as JSON. A body that does not read is a failure of the request
// itself (the network kind of `CommandError`): the peer answered something unusable. The
// error text carries the reader's description only, never the body, which may hold tokens.

#include <string_view>
#include <utility>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "common/json_read.hpp"

namespace orvane::common {

// A parse error's description without the text the parser quotes from the document
// ("; last read: '...'"), which may be part of a token: the position and the kind of fault
// are enough.
[[nodiscard]] std::string_view without_quoted_input(std::string_view parse_error);

// "error decoding response body: {detail}", network kind, without any text the parser quotes
// from the body.
[[nodiscard]] CommandError decode_error(std::string_view detail);

// The body as strict JSON (a repeated member is refused).
[[nodiscard]] Result<Json> json_body(const HttpResponse& response);
// The body as lenient JSON (a repeated member keeps its last value), for hub documents that
// are passed to the page unread.
[[nodiscard]] Result<Json> lenient_json_body(const HttpResponse& response);

// The body read strictly as a record by `read`; any failure is `decode_error`.
template <class Reader>
[[nodiscard]] auto read_body(const HttpResponse& response, Reader read)
    -> Result<decltype(read(std::declval<const Json&>()))> {
  auto record = read_document(response.body, read);
  if (!record) return fail(decode_error(record.error()));
  return std::move(*record);
}

// The header that carries a bearer token.
[[nodiscard]] HttpFields bearer_header(std::string_view token);

}  // namespace orvane::common
