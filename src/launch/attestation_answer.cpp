/*
 * Turns the hub's attestation answers into typed values. Both public readers hand the body to one
 * shared template, which applies their lambda to the parsed document and recasts a failure text as
 * a json error.
 */
#include "launch/attestation_answer.hpp"

namespace orvane::launch {
namespace {

template <class Reader>
auto read_answer(std::string_view body, Reader read)
    -> common::Result<decltype(read(std::declval<const common::Json&>()))> {
  auto record = common::read_document(body, read);
  if (!record) return common::fail(common::CommandError::json(std::move(record).error()));
  return std::move(*record);
}

}  // namespace

common::Result<AttestOk> read_attest_ok(std::string_view body) {
  return read_answer(body, [](const common::Json& value) {
    const common::ObjectReader object(value, "struct AttestOk");
    return AttestOk{object.required("token", common::read_string)};
  });
}

common::Result<AttestErr> read_attest_err(std::string_view body) {
  return read_answer(body, [](const common::Json& value) {
    const common::ObjectReader object(value, "struct AttestErr");
    // `detail` goes through a reader that returns the value unchanged, so its JSON type is not
    // checked, unlike the two strings.
    return AttestErr{.error = object.required("error", common::read_string),
                     .reason = object.optional("reason", common::read_string),
                     .detail = object.optional("detail", [](const common::Json& detail) { return detail; })};
  });
}

}  // namespace orvane::launch
