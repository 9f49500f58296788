#include "common/json_write.hpp"

namespace orvane::common {

std::string write_compact(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string write_sorted_compact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string write_pretty(const OrderedJson& value) {
  return value.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string utf8_lossy(const std::string& text) {
  // Dumping a JSON string with the replace handler validates UTF-8 for us; strip the quotes
  // and undo the escapes by parsing it back.
  const std::string quoted = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
  return Json::parse(quoted).get<std::string>();
}

}  // namespace orvane::common
