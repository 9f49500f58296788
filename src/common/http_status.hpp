#pragma once
// Reason phrases of HTTP status codes, for error texts of the form "{code} {reason}".

#include <string_view>

namespace orvane::common {

// The registered reason phrase of `code` ("OK", "Not Found", "Too Many Requests", ...), with
// "I'm a teapot" for 418; "<unknown status code>" for any unregistered or unused number.
[[nodiscard]] std::string_view reason_phrase(long code) noexcept;

}  // namespace orvane::common
