/*
 * Puts the prefix of the error's kind before its text; a message leaves the switch and is returned
 * bare.
 */
#include "common/command_error.hpp"

namespace orvane::common {

std::string CommandError::display() const {
  switch (kind_) {
    case Kind::io:
      return "io: " + text_;
    case Kind::json:
      return "json: " + text_;
    case Kind::network:
      return "réseau: " + text_;
    case Kind::message:
      break;
  }
  return text_;
}

}  // namespace orvane::common
