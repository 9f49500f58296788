#pragma once
// What the core asks of the desktop host. The core never sees GTK: the host folder
// implements this interface, tests use a recording fake. Windows are named by label.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/expected.hpp"

namespace orvane::core {

// Positions and sizes below are physical pixels of the virtual desktop (logical pixels
// times the scale factor).

// What the host knows of a window; a query that failed is none.
struct WindowState {
  std::optional<bool> minimized;
  std::optional<bool> visible;
  std::optional<std::pair<std::int32_t, std::int32_t>> outer_position;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> inner_size;
};

struct Rect {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};

struct Monitor {
  std::string name;  // empty when the system gives none
  Rect bounds;
  Rect work_area;  // the monitor minus panels and docks
  double scale = 1.0;
};

// The product's built-in images, drawn by the host at the size each use needs.
enum class Image { none, chat, optimization, launcher };

// A tool window to build, hidden: the core places it, then shows it.
struct ToolWindowSpec {
  std::string label;
  std::string title;
  std::string url;            // relative to the page's origin
  int width = 0, height = 0;  // inner size, logical pixels
  int min_width = 0, min_height = 0;
  bool resizable = true;
  bool keep_above = false;
  bool centred = false;
  bool focus = false;
  Image icon = Image::none;  // none: the application's icon
};

struct TrayMenuEntry {
  std::string id;  // empty for a separator
  std::string label;
  Image image = Image::none;
};

// The texts of the dialogs the host draws itself (the file chooser), in the page's
// language; English until the page reports another.
struct DialogTexts {
  std::string choose_folder = "Choose a folder";
  std::string choose_file = "Choose a file";
  std::string accept = "Choose";
  std::string cancel = "Cancel";

  bool operator==(const DialogTexts&) const = default;
};

enum class TrayButton { left, middle, right };

// A click on the tray icon, once the button was released, at its physical screen position.
struct TrayClick {
  TrayButton button;
  double x = 0, y = 0;
};

struct TrayCallbacks {
  std::function<void(const std::string& entry_id)> on_menu;
  std::function<void(const TrayClick&)> on_click;
  // A tray took the icon (true) or let it go (false), after the creation's own answer.
  std::function<void(bool held)> on_held;
};

class Host {
 public:
  virtual ~Host() = default;
  // Sends a named event with a JSON payload (compact JSON text) to the windows that
  // listen to it, in the order of the calls. A window that falls far behind loses the
  // oldest of the events waiting for it. Safe from any thread.
  virtual void emit_event(std::string_view event, std::string payload_json) = 0;
  // The same for an event whose payload is a whole state that makes the earlier ones moot: a
  // host may hold it back briefly and deliver only the newest of those that came meanwhile,
  // never an older one after a newer. Safe from any thread.
  virtual void emit_state(std::string_view event, std::string payload_json) {
    emit_event(event, std::move(payload_json));
  }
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

  // Shows and unminimizes the window, and focuses it when asked.
  virtual void reveal_window(std::string_view label, bool focus) = 0;
  // Asks the window to close, as its close button would (the close request goes through
  // the window-event handler).
  virtual void close_window(std::string_view label) = 0;
  [[nodiscard]] virtual WindowState window_state(std::string_view label) const = 0;
  virtual void set_window_position(std::string_view label, std::int32_t x, std::int32_t y) = 0;
  virtual void set_window_inner_size(std::string_view label, std::uint32_t width, std::uint32_t height) = 0;
  virtual void set_keep_above(std::string_view label, bool above) = 0;
  // Builds a tool window, hidden; fails with the host's text.
  [[nodiscard]] virtual common::Expected<void, std::string> open_tool_window(const ToolWindowSpec& spec) = 0;

  // The monitors in the system's order; empty when they cannot be listed.
  [[nodiscard]] virtual std::vector<Monitor> monitors() const = 0;
  // The monitor whose bounds contain the point (none when no monitor does); the primary one.
  [[nodiscard]] virtual std::optional<Monitor> monitor_at(double x, double y) const = 0;
  [[nodiscard]] virtual std::optional<Monitor> primary_monitor() const = 0;

  // Puts the icon in the notification area with `menu`; succeeds only when a tray accepted
  // it at once. Either way the icon stays offered: a tray that appears later (the panel
  // restarted, or started after the launcher) takes it, and `on_held` tells each change.
  // Callbacks come on the main thread.
  [[nodiscard]] virtual common::Expected<void, std::string> create_tray(std::vector<TrayMenuEntry> menu,
                                                                        TrayCallbacks callbacks) = 0;
  // Replaces the tray menu, held by a tray or waiting for one; fails when there is no tray
  // icon at all.
  [[nodiscard]] virtual common::Expected<void, std::string> set_tray_menu(std::vector<TrayMenuEntry> menu) = 0;
  // The texts of the dialogs opened from now on.
  virtual void set_dialog_texts(DialogTexts texts) = 0;
  // Shows one desktop notification (the body as plain text); a failure is ignored. Safe
  // from any thread.
  virtual void show_notification(std::string title, std::string body) = 0;
  // Ends the event loop; the process then exits with `code`.
  virtual void exit_app(int code) = 0;
};

}  // namespace orvane::core
