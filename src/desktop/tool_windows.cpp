/*
 * Builds the two tool windows and moves all windows in and out of view around a game. Opening
 * first tries to bring forward a window that already exists; otherwise it fills a spec, has the
 * host build it, records it as open, places it and reveals it last. The store in
 * `app.shell.windows` supplies place, pin and open state. The game hooks at the end post their
 * work to the main thread, since they drive the same host windows.
 */
#include "desktop/tool_windows.hpp"

#include <string>
#include <thread>

#include "desktop/flyout_placement.hpp"
#include "desktop/window_geometry.hpp"

namespace orvane::desktop {
namespace {

constexpr const char* chat_label = "chat";
constexpr const char* optimization_label = "optimization";

// Brings an existing window forward and answers true; otherwise the caller builds it.
bool focus_existing(core::App& app, std::string_view label, bool focus) {
  if (!app.host.has_window(label)) return false;
  app.host.reveal_window(label, focus);
  return true;
}

// Fills what both tool windows share; size, pin and resizability are left to the caller. The order
// matters: the url is built before `label` is moved away, and the icon test reads `spec.label`
// because `label` is moved-from by then.
core::ToolWindowSpec tool_window(std::string label, std::string title, bool focus) {
  core::ToolWindowSpec spec;
  spec.url = "index.html?view=" + label;
  spec.label = std::move(label);
  spec.title = std::move(title);
  spec.focus = focus;
  spec.icon = spec.label == chat_label ? core::Image::chat : core::Image::optimization;
  return spec;
}

// Picks the monitor under the last tray click, or the primary one when there was no click or no
// monitor contains it. With neither monitor the window stays where the host put it.
void place_as_flyout(core::App& app) {
  const auto click = app.shell.last_tray_click.get();
  std::optional<core::Monitor> monitor;
  if (click) monitor = app.host.monitor_at(click->first, click->second);
  if (!monitor) monitor = app.host.primary_monitor();
  if (!monitor) return;
  const auto [x, y] = flyout_position(monitor->work_area, monitor->scale, click);
  app.host.set_window_position(optimization_label, x, y);
}

}  // namespace

void show_main_window(core::App& app) {
  if (app.host.has_window("main")) app.host.show_window("main");
}

void open_chat_window(core::App& app, bool focus) {
  if (focus_existing(app, chat_label, focus)) return;
  auto spec = tool_window(chat_label, "Orvane Chat", focus);
  spec.width = 440;
  spec.height = 640;
  spec.min_width = 340;
  spec.min_height = 420;
  spec.resizable = true;
  spec.keep_above = app.shell.windows.find(chat_label).pinned;
  spec.centred = true;
  // A failed build stops here, after the failure was printed, so no geometry or reveal is asked
  // for a window that does not exist.
  if (!apply_window_record(app, app.host.open_tool_window(spec), chat_label)) return;
  (void)restore_window_geometry(app, chat_label, true);
  app.host.reveal_window(chat_label, focus);
}

void open_optimization_window(core::App& app, bool focus) {
  if (focus_existing(app, optimization_label, focus)) return;
  auto spec = tool_window(optimization_label, "Orvane Optimization", focus);
  spec.width = 380;
  spec.height = 620;
  spec.resizable = false;
  spec.keep_above = app.shell.windows.find(optimization_label).pinned;
  if (!apply_window_record(app, app.host.open_tool_window(spec), optimization_label)) return;
  // The flyout place is only the fallback, used when no position is recorded or its monitor is
  // gone.
  if (!restore_window_geometry(app, optimization_label, false)) place_as_flyout(app);
  app.host.reveal_window(optimization_label, focus);
}

void reopen_saved_windows(core::App& app) {
  if (app.shell.windows.find(chat_label).open) open_chat_window(app, false);
  if (app.shell.windows.find(optimization_label).open) open_optimization_window(app, false);
}

void begin_game_session_windows(core::App& app, std::function<void()> watch_game) {
  if (app.host.has_window("main")) (void)app.host.hide_window("main");
  // The callable is moved into the detached thread, which may outlive this call, so whatever it
  // captures must stay valid until it ends.
  std::thread(std::move(watch_game)).detach();
}

void end_game_session_windows(core::App& app) {
  app.host.run_on_main([&app] {
    for (const char* label : {optimization_label, chat_label}) {
      // An absent window must not be marked: nothing would be destroyed to use up the mark, and it
      // could then hide a later close by the player.
      if (!app.host.has_window(label)) continue;
      // Marked before the close, because the destroyed event looks for this mark to leave the
      // window recorded as open for the next game.
      app.shell.closing_tool_windows.add(label);
      app.host.close_window(label);
    }
  });
}

namespace {

class DesktopGameWindows final : public core::GameWindows {
 public:
  // Reopens the tool windows and hides `main` in one main-thread task, so no other main-thread
  // work falls between the two steps.
  void game_started(core::App& app) override {
    app.host.run_on_main([&app] {
      reopen_saved_windows(app);
      if (app.host.has_window("main")) (void)app.host.hide_window("main");
    });
  }
  void game_ended(core::App& app) override {
    end_game_session_windows(app);
    show_launcher(app);
  }
  void show_launcher(core::App& app) override {
    app.host.run_on_main([&app] { show_main_window(app); });
  }
};

}  // namespace

core::GameWindows& desktop_game_windows() {
  // Made on the first call and kept until the program ends, so callers may hold the reference. It
  // has no members; the state lives in the `app` passed to each call.
  static DesktopGameWindows windows;
  return windows;
}

}  // namespace orvane::desktop
