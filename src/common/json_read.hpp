#pragma once
// Strict JSON reading. A document is valid only when no object repeats a member;
// integers must be integers of the wanted range (no fraction, no exponent, no sign where
// unsigned); absent and null are told apart as each record says. Unknown members are
// ignored. Typed readers throw `JsonReadError` whose text describes the mismatch;
// `read_record` turns that into an `Expected` for callers that do not want exceptions.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace orvane::common {

using Json = nlohmann::json;                 // members sorted by name (hub pass-through)
using OrderedJson = nlohmann::ordered_json;  // members in insertion order (own records)

// A value that does not read as wanted. `path` locates it inside the document
// ("documents[0].sha256"), `detail` says what is wrong with it.
class JsonReadError : public std::runtime_error {
 public:
  explicit JsonReadError(std::string detail, std::string path = {});
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  [[nodiscard]] const std::string& detail() const noexcept { return detail_; }
  // The same error one level further out: `step` is a member key or an "[index]".
  [[nodiscard]] JsonReadError within(const std::string& step) const;

 private:
  std::string detail_;
  std::string path_;
};

// The deepest nesting of arrays and objects either parser accepts. Copying, writing and
// comparing a value recurse once per level, so a deeper document is refused before any
// value is built: `[[1]]` is two levels deep, a lone scalar none.
inline constexpr std::size_t max_json_depth = 256;

// Parses a whole document; a repeated member anywhere makes it invalid, and so does nesting
// deeper than `max_json_depth`.
[[nodiscard]] Expected<Json, std::string> parse_strict(std::string_view text);
// Parses a whole document the lenient way: a repeated member keeps its last value. The
// nesting limit still holds. Only for JSON that is passed through unread (hub feed,
// catalogue, grades).
[[nodiscard]] Expected<Json, std::string> parse_lenient(std::string_view text);

// What `screen_strict` found: whether the document is an object, and the value of the asked
// top-level member when it is a string.
struct ScreenedDocument {
  bool is_object = false;
  std::optional<std::string> member;
};

// Checks `text` by the rules of `parse_strict` without building its value, reading one
// top-level member on the way: for documents that are passed on whole, as text.
[[nodiscard]] Expected<ScreenedDocument, std::string> screen_strict(std::string_view text, std::string_view member);

// A short description of a value for error texts: `string "abc"`, `integer -1`, `null`...
[[nodiscard]] std::string describe_json(const Json& value);
// The same without a string's content ("a string"), for type mismatches: the value that came
// in place of another may be a peer's token.
[[nodiscard]] std::string describe_json_type(const Json& value);

[[nodiscard]] bool read_bool(const Json& value);
[[nodiscard]] std::string read_string(const Json& value);
[[nodiscard]] std::uint64_t read_u64(const Json& value);
[[nodiscard]] std::uint32_t read_u32(const Json& value);
[[nodiscard]] std::uint16_t read_u16(const Json& value);
[[nodiscard]] std::int64_t read_i64(const Json& value);
[[nodiscard]] std::int32_t read_i32(const Json& value);

template <class Reader>
[[nodiscard]] auto read_list(const Json& value, Reader read) {
  using Item = decltype(read(value));
  if (!value.is_array()) throw JsonReadError("invalid type: " + describe_json_type(value) + ", expected a list");
  std::vector<Item> items;
  items.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    try {
      items.push_back(read(value[i]));
    } catch (const JsonReadError& e) {
      throw e.within("[" + std::to_string(i) + "]");
    }
  }
  return items;
}

// Reads the members of one JSON object. Errors of a member are prefixed with its key.
class ObjectReader {
 public:
  // Throws unless `value` is an object; `what` names the record in that error.
  ObjectReader(const Json& value, std::string_view what);

  [[nodiscard]] bool has(const std::string& key) const { return object_.contains(key); }

  // A member that must be present (null is handed to `read`, which decides).
  template <class Reader>
  [[nodiscard]] auto required(const std::string& key, Reader read) const {
    auto it = object_.find(key);
    if (it == object_.end()) throw JsonReadError("missing field `" + key + "`");
    return in_member(key, [&] { return read(*it); });
  }

  // A member that reads as none when absent or null.
  template <class Reader>
  [[nodiscard]] auto optional(const std::string& key, Reader read) const {
    using Item = decltype(read(object_));
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return std::optional<Item>{};
    return in_member(key, [&] { return std::optional<Item>(read(*it)); });
  }

  // A member that takes `fallback` only when absent; null is then invalid.
  template <class Reader, class T>
  [[nodiscard]] auto defaulted(const std::string& key, Reader read, T fallback) const {
    auto it = object_.find(key);
    if (it == object_.end()) return decltype(read(object_))(std::move(fallback));
    return in_member(key, [&] { return read(*it); });
  }

 private:
  template <class F>
  auto in_member(const std::string& key, F body) const {
    try {
      return body();
    } catch (const JsonReadError& e) {
      throw e.within(key);
    }
  }

  const Json& object_;
};

// Reads every member of a JSON object with `read`, keyed by member name; `what` names the
// object in the error when `value` is not one.
template <class Reader>
[[nodiscard]] auto read_map(const Json& value, std::string_view what, Reader read) {
  (void)ObjectReader(value, what);
  std::map<std::string, decltype(read(value)), std::less<>> items;
  for (const auto& [key, member] : value.items()) {
    try {
      items.emplace(key, read(member));
    } catch (const JsonReadError& e) {
      throw e.within(key);
    }
  }
  return items;
}

// Parses `text` strictly and reads it with `read`; any failure becomes its description.
template <class Reader>
[[nodiscard]] auto read_document(std::string_view text, Reader read)
    -> Expected<decltype(read(std::declval<const Json&>())), std::string> {
  auto parsed = parse_strict(text);
  if (!parsed) return Unexpected(std::move(parsed).error());
  try {
    return read(*parsed);
  } catch (const JsonReadError& e) {
    return Unexpected(std::string(e.what()));
  }
}

}  // namespace orvane::common
