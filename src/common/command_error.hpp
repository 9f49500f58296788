#pragma once
// The one failure type of the launcher's commands: a file-system error, a JSON error,
// an HTTP client error, or a ready user-facing (French) text. `display()` is the exact
// text the page shows.

#include <string>
#include <utility>

#include "common/expected.hpp"

namespace orvane::common {

class CommandError {
 public:
  enum class Kind { io, json, network, message };

  CommandError() = default;
  static CommandError io(std::string cause) { return {Kind::io, std::move(cause)}; }
  static CommandError json(std::string cause) { return {Kind::json, std::move(cause)}; }
  static CommandError network(std::string cause) { return {Kind::network, std::move(cause)}; }
  static CommandError message(std::string text) { return {Kind::message, std::move(text)}; }

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  // The cause without its prefix (for a message, the message itself).
  [[nodiscard]] const std::string& text() const noexcept { return text_; }
  // "io: {}", "json: {}", "réseau: {}" or the message unchanged.
  [[nodiscard]] std::string display() const;

  friend bool operator==(const CommandError&, const CommandError&) = default;

 private:
  CommandError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_ = Kind::message;
  std::string text_;
};

template <class T>
using Result = Expected<T, CommandError>;
using Status = Expected<void, CommandError>;

inline Unexpected<CommandError> fail(CommandError error) { return Unexpected(std::move(error)); }
inline Unexpected<CommandError> fail_message(std::string text) {
  return Unexpected(CommandError::message(std::move(text)));
}

}  // namespace orvane::common
