#include "common/json_read.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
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

Expected<Json, std::string> parse(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    return Unexpected(without_exception_tag(e.what()));
  }
}

std::string quoted(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

[[noreturn]] void type_mismatch(const Json& value, const char* expected) {
  throw JsonReadError("invalid type: " + describe_json_type(value) + ", expected " + expected);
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

namespace {

// Screens a document before its value is built: refuses nesting deeper than
// `max_json_depth` and, when asked, finds the first member name repeated within one object,
// in document order. The parser's own loop is iterative, so this pass is safe at any depth.
// A SAX pass keeps the repeat check linear: the DOM parser's callback mode rescans an
// object's members each time one of its child objects ends, which is quadratic in the
// members of big objects.
class DocumentScreen final : public Json::json_sax_t {
 public:
  // `wanted` names a top-level member whose string value is kept; empty for none.
  explicit DocumentScreen(bool refuse_repeats, std::string_view wanted = {})
      : refuse_repeats_(refuse_repeats), wanted_(wanted) {}

  // What makes the document unacceptable, if the screen found anything.
  std::optional<std::string> refusal;
  // The parser's own words for a syntax error.
  std::optional<std::string> syntax_error;
  bool is_object = false;
  std::optional<std::string> wanted_value;

  bool null() override { return scalar(); }
  bool boolean(bool /*value*/) override { return scalar(); }
  bool number_integer(number_integer_t /*value*/) override { return scalar(); }
  bool number_unsigned(number_unsigned_t /*value*/) override { return scalar(); }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return scalar(); }
  bool string(string_t& value) override {
    if (std::exchange(at_wanted_, false)) wanted_value = value;
    return true;
  }
  bool binary(binary_t& /*value*/) override { return scalar(); }
  bool start_object(std::size_t /*elements*/) override {
    if (depth_ == 0) is_object = true;
    at_wanted_ = false;
    if (!enter()) return false;
    if (refuse_repeats_) open_objects_.push_back({.first_key = keys_.size(), .index = {}});
    return true;
  }
  bool key(string_t& name) override {
    at_wanted_ = depth_ == 1 && !wanted_.empty() && name == wanted_;
    if (!refuse_repeats_) return true;
    if (is_repeated(open_objects_.back(), name)) {
      refusal = "duplicate field `" + name + "`";
      return false;
    }
    keys_.push_back(name);
    return true;
  }
  bool end_object() override {
    --depth_;
    if (refuse_repeats_) {
      keys_.resize(open_objects_.back().first_key);
      open_objects_.pop_back();
    }
    return true;
  }
  bool start_array(std::size_t /*elements*/) override {
    at_wanted_ = false;
    return enter();
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Json::exception& error) override {
    syntax_error = without_exception_tag(error.what());
    return false;
  }

 private:
  bool scalar() {
    at_wanted_ = false;
    return true;
  }
  bool enter() {
    if (++depth_ <= max_json_depth) return true;
    refusal = "document nested deeper than " + std::to_string(max_json_depth) + " levels";
    return false;
  }

  // Small objects are scanned; a big one gets a hash set of its names once it grows.
  static constexpr std::size_t scan_limit = 16;
  struct OpenObject {
    std::size_t first_key;
    std::unique_ptr<std::unordered_set<std::string>> index;
  };

  bool is_repeated(OpenObject& object, const std::string& name) {
    if (object.index) return !object.index->insert(name).second;
    const auto begin = keys_.begin() + static_cast<std::ptrdiff_t>(object.first_key);
    if (std::find(begin, keys_.end(), name) != keys_.end()) return true;
    if (static_cast<std::size_t>(keys_.end() - begin) >= scan_limit) {
      object.index = std::make_unique<std::unordered_set<std::string>>(begin, keys_.end());
      object.index->insert(name);
    }
    return false;
  }

  bool refuse_repeats_;
  std::string_view wanted_;
  bool at_wanted_ = false;  // the next value is the wanted member's
  std::size_t depth_ = 0;
  // Names of the open objects' members so far, innermost object last.
  std::vector<std::string> keys_;
  std::vector<OpenObject> open_objects_;
};

// Screens `text`, then builds its value. Syntax errors are reported by the parse itself, in
// its own words.
Expected<Json, std::string> screen_and_parse(std::string_view text, bool refuse_repeats) {
  DocumentScreen screen(refuse_repeats);
  (void)Json::sax_parse(text.begin(), text.end(), &screen, Json::input_format_t::json, true);
  if (screen.refusal) return Unexpected(std::move(*screen.refusal));
  return parse(text);
}

}  // namespace

Expected<Json, std::string> parse_strict(std::string_view text) { return screen_and_parse(text, true); }

Expected<Json, std::string> parse_lenient(std::string_view text) { return screen_and_parse(text, false); }

Expected<ScreenedDocument, std::string> screen_strict(std::string_view text, std::string_view member) {
  DocumentScreen screen(true, member);
  (void)Json::sax_parse(text.begin(), text.end(), &screen, Json::input_format_t::json, true);
  if (screen.refusal) return Unexpected(std::move(*screen.refusal));
  if (screen.syntax_error) return Unexpected(std::move(*screen.syntax_error));
  return ScreenedDocument{.is_object = screen.is_object, .member = std::move(screen.wanted_value)};
}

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

std::string describe_json_type(const Json& value) { return value.is_string() ? "a string" : describe_json(value); }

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
  if (!value.is_object())
    throw JsonReadError("invalid type: " + describe_json_type(value) + ", expected " + std::string(what));
}

}  // namespace orvane::common
