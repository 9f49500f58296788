// The strict and lenient JSON readers, and the typed readers on whatever they accept.
#include "common/json_read.hpp"
#include "common/json_write.hpp"
#include "fuzz_input.hpp"

namespace {

using orvane::common::Json;
using orvane::common::JsonReadError;

template <class Read>
void try_read(const Json& value, Read read) {
  try {
    (void)read(value);
  } catch (const JsonReadError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::common;
  using orvane::fuzz::require;
  const auto text = orvane::fuzz::as_text(data, size);

  const auto strict = parse_strict(text);
  const auto lenient = parse_lenient(text);
  require(!strict || (lenient && *strict == *lenient), "what the strict reader accepts, the lenient one reads alike");
  if (!lenient) return 0;

  // A read value writes and reads back as itself, within the nesting limit.
  const Json copy = *lenient;
  const auto again = parse_strict(write_sorted_compact(copy));
  require(again.has_value(), "a written value reads back strictly");
  require(*again == copy, "a written value reads back unchanged");

  (void)describe_json(copy);
  try_read(copy, read_bool);
  try_read(copy, read_string);
  try_read(copy, read_u64);
  try_read(copy, read_u16);
  try_read(copy, read_i32);
  try_read(copy, [](const Json& value) { return read_list(value, read_i64); });
  try_read(copy, [](const Json& value) { return read_map(value, "an object", read_u32); });
  return 0;
}
