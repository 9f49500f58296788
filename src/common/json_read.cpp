#include "common/json_read.hpp"

#include <limits>
#include <set>
#include <vector>

namespace orvane::common {
namespace {

std::string without_exception_tag(const char* what) {
  // nlohmann prefixes its texts with "[json.exception.parse_error.101] ".
  std::string text = what;
  if (!text.empty() && text.front() == '[') {
    if (auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

Expected<Json, std::string> parse(std::string_view text, const Json::parser_callback_t& callback) {
  try {
    return Json::parse(text.begin(), text.end(), callback);
  } catch (const JsonReadError& e) {
    return Unexpected(std::string(e.what()));
  } catch (const Json::exception& e) {
    return Unexpected(without_exception_tag(e.what()));
  }
}

std::string quoted(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

[[noreturn]] void type_mismatch(const Json& value, const char* expected) {
  throw JsonReadError("invalid type: " + describe_json(value) + ", expected " + expected);
}

[[noreturn]] void range_mismatch(const Json& value, const char* expected) {
  throw JsonReadError("invalid value: " + describe_json(value) + ", expected " + expected);
}

// Reads an integer of type T, refusing floats, other kinds and values outside T's range.
template <class T>
T read_integer(const Json& value, const char* expected) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(n);
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if constexpr (std::numeric_limits<T>::is_signed) {
      if (n >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
          n <= static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        return static_cast<T>(n);
    } else if (n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<T>::max()) {
      return static_cast<T>(n);
    }
  }
  if (value.is_number_integer()) range_mismatch(value, expected);
  type_mismatch(value, expected);
}

}  // namespace

JsonReadError::JsonReadError(std::string detail, std::string path)
    : std::runtime_error(path.empty() ? detail : path + ": " + detail),
      detail_(std::move(detail)),
      path_(std::move(path)) {}

JsonReadError JsonReadError::within(const std::string& step) const {
  if (path_.empty()) return JsonReadError(detail_, step);
  return JsonReadError(detail_, step + (path_.front() == '[' ? "" : ".") + path_);
}

Expected<Json, std::string> parse_strict(std::string_view text) {
  // One set of seen member names per open object.
  std::vector<std::set<std::string>> open_objects;
  return parse(text, [&open_objects](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.back().insert(parsed.get<std::string>()).second)
          throw JsonReadError("duplicate field `" + parsed.get<std::string>() + "`");
        break;
      case Json::parse_event_t::object_end:
        open_objects.pop_back();
        break;
      default:
        break;
    }
    return true;
  });
}

Expected<Json, std::string> parse_lenient(std::string_view text) { return parse(text, nullptr); }

std::string describe_json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::string:
      return "string " + quoted(value.get<std::string>());
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unreadable value";
  }
}

bool read_bool(const Json& value) {
  if (!value.is_boolean()) type_mismatch(value, "a boolean");
  return value.get<bool>();
}

std::string read_string(const Json& value) {
  if (!value.is_string()) type_mismatch(value, "a string");
  return value.get<std::string>();
}

std::uint64_t read_u64(const Json& value) { return read_integer<std::uint64_t>(value, "an unsigned 64-bit integer"); }
std::uint32_t read_u32(const Json& value) { return read_integer<std::uint32_t>(value, "an unsigned 32-bit integer"); }
std::uint16_t read_u16(const Json& value) { return read_integer<std::uint16_t>(value, "an unsigned 16-bit integer"); }
std::int64_t read_i64(const Json& value) { return read_integer<std::int64_t>(value, "a signed 64-bit integer"); }
std::int32_t read_i32(const Json& value) { return read_integer<std::int32_t>(value, "a signed 32-bit integer"); }

ObjectReader::ObjectReader(const Json& value, std::string_view what) : object_(value) {
  if (!value.is_object()) throw JsonReadError("invalid type: " + describe_json(value) + ", expected " + std::string(what));
}

}  // namespace orvane::common
