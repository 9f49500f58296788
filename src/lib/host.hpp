#pragma once
// What the core asks of the desktop host. The core never sees GTK: the host folder
// implements this interface, tests use a recording fake. Windows are named by label.

#include <functional>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace orvane::lib {

class Host {
 public:
  virtual ~Host() = default;
  // Sends a named event with a JSON payload (compact JSON text) to the windows that
  // listen to it. Safe from any thread.
  virtual void emit_event(std::string_view event, std::string payload_json) = 0;
  // Runs `work` on the main thread, after the current callback returns. Safe from any
  // thread; work posted after the event loop ended is dropped.
  virtual void run_on_main(std::function<void()> work) = 0;
  // Opens a web address with the desktop's default handler (the default browser), never
  // through a shell. Fails with the opener's own text. Safe from any thread.
  [[nodiscard]] virtual common::Expected<void, std::string> open_url(const std::string& url) = 0;

  // The calls below are made on the main thread. Each does nothing for a label that no
  // open window has.

  // Shows, unminimizes and focuses the window, in that order; a failing step is skipped.
  virtual void show_window(std::string_view label) = 0;
  // Hides the window; false when it could not be hidden.
  virtual bool hide_window(std::string_view label) = 0;
  [[nodiscard]] virtual bool has_window(std::string_view label) const = 0;
  // Closes the window as if the program destroyed it (no close request to the page); its
  // saved record keeps saying it was open.
  virtual void close_window(std::string_view label) = 0;
  // Opens the tool window `label` again when its saved record says it was open when the
  // last game ended or the launcher quit; does nothing otherwise.
  virtual void reopen_saved_window(std::string_view label) = 0;
};

}  // namespace orvane::lib
