#pragma once
// What the core asks of the desktop host. The core never sees GTK: the host folder
// implements this interface, tests use a recording fake.

#include <string>
#include <string_view>

namespace orvane::lib {

class Host {
 public:
  virtual ~Host() = default;
  // Sends a named event with a JSON payload (compact JSON text) to the windows that
  // listen to it. Safe from any thread.
  virtual void emit_event(std::string_view event, std::string payload_json) = 0;
};

}  // namespace orvane::lib
