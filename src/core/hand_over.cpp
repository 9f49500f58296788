/*
 * Writes a later start's arguments and folder as one line of compact JSON and reads such a line
 * back, with a malformed line giving none instead of an exception.
 */
#include "core/hand_over.hpp"

#include "common/json_read.hpp"
#include "common/json_write.hpp"

namespace orvane::core {

std::string hand_over_line(const HandOver& hand_over) {
  return common::write_compact(common::OrderedJson{{"args", hand_over.args}, {"cwd", hand_over.cwd}});
}

std::optional<HandOver> parse_hand_over(std::string_view line) {
  auto parsed = common::parse_strict(line);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  try {
    const common::ObjectReader object(*parsed, "a hand-over");
    // One wrong element spoils the list: with `["a", 1]` the string reader throws, and the whole
    // hand-over is none.
    return HandOver{
        .args = object.required("args",
                                [](const common::Json& list) { return common::read_list(list, common::read_string); }),
        .cwd = object.required("cwd", common::read_string),
    };
  } catch (const common::JsonReadError&) {
    return std::nullopt;
  }
}

}  // namespace orvane::core
