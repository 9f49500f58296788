/*
 * Moves window state between the host and the window store. Events write places into the store,
 * opening a window reads them back, and a saver thread writes the store to disk about once a
 * second. Whether a destroyed tool window counts as closed depends on two shared marks:
 * `closing_tool_windows`, set when a game ends, and `quitting`, set on exit. Both must be set
 * before the windows go.
 */
#include "desktop/window_geometry.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace orvane::desktop {
namespace {

// The probe lies inside the window rather than on its corner: a record at (100, 50) is tested at
// (140, 70). A corner slightly off the screen's left or top edge can therefore still be restored.
constexpr std::int64_t probe_dx = 40;
constexpr std::int64_t probe_dy = 20;

// Zero becomes 1 and 40000 becomes 32767.
std::uint32_t clamp_extent(std::uint32_t extent) { return std::clamp<std::uint32_t>(extent, 1, max_window_extent); }

void watch_topic(core::App& app, std::string_view label, bool watched) {
  if ((label == "chat" || label == "optimization") && app.set_topic_watched) app.set_topic_watched(label, watched);
}

}  // namespace

void record_window_geometry(core::App& app, std::string_view label, bool with_size) {
  const core::WindowState state = app.host.window_state(label);
  // An unknown answer does not block recording: a state the host cannot tell counts as not
  // minimized and as visible.
  if (state.minimized.value_or(false) || !state.visible.value_or(true)) return;
  if (!state.outer_position || !state.inner_size) return;
  app.shell.windows.update(label, [&](core::Place& place) {
    place.x = state.outer_position->first;
    place.y = state.outer_position->second;
    // Without `with_size`, any width and height already in the record stay untouched.
    if (with_size) {
      place.w = state.inner_size->first;
      place.h = state.inner_size->second;
    }
  });
}

bool restore_window_geometry(core::App& app, std::string_view label, bool with_size) {
  const core::Place place = app.shell.windows.find(label);
  if (!place.x || !place.y) return false;
  // The record comes from a file the player can edit: the probe point must not overflow.
  const std::int64_t probe_x = std::int64_t{*place.x} + probe_dx;
  const std::int64_t probe_y = std::int64_t{*place.y} + probe_dy;
  if (!app.host.monitor_at(static_cast<double>(probe_x), static_cast<double>(probe_y))) return false;
  // A record with only one of the two extents restores the position alone, and the answer is still
  // true.
  if (with_size && place.w && place.h) {
    app.host.set_window_inner_size(label, clamp_extent(*place.w), clamp_extent(*place.h));
  }
  app.host.set_window_position(label, *place.x, *place.y);
  return true;
}

void restore_main_window(core::App& app) {
  if (app.host.has_window("main")) (void)restore_window_geometry(app, "main", true);
}

common::Expected<void, std::string> apply_window_record(core::App& app, common::Expected<void, std::string> built,
                                                        std::string_view label) {
  if (!built) {
    std::fprintf(stderr, "fenêtre %.*s : %s\n", static_cast<int>(label.size()), label.data(), built.error().c_str());
    return built;
  }
  // Watching starts only once the window is built; the destroyed event switches it off again.
  watch_topic(app, label, true);
  app.shell.windows.update(label, [](core::Place& place) { place.open = true; });
  return {};
}

void save_window_records_on_event(core::App& app, std::string_view label) {
  // Tested first so that a window closed by the end of a game uses up its mark and keeps `open`
  // set.
  if (app.shell.closing_tool_windows.take(label)) return;
  if (app.quitting) return;
  app.shell.windows.update(label, [](core::Place& place) { place.open = false; });
}

void set_window_pinned(core::App& app, std::string_view label, bool pinned) {
  app.host.set_keep_above(label, pinned);
  app.shell.windows.update(label, [pinned](core::Place& place) { place.pinned = pinned; });
}

bool window_pinned(core::App& app, std::string_view label) { return app.shell.windows.find(label).pinned; }

void save_window_records_for_exit(core::App& app) {
  // Set before the write, so a window destroyed from here on no longer changes its `open` flag.
  app.quitting = true;
  app.shell.windows.save(true);
}

void start_window_state_saver(core::App& app, common::Sleeper& sleeper) {
  // The thread holds `app` and `sleeper` by reference, so the sleeper must outlive it. The
  // jthread's destructor requests the stop and joins.
  app.window_state_saver = std::jthread([&app, &sleeper](std::stop_token stop) {
    while (!stop.stop_requested()) {
      sleeper.sleep_for(std::chrono::seconds(1), stop);
      // A stop may arrive during the sleep; this second test ends the thread without one more
      // write.
      if (stop.stop_requested()) return;
      app.shell.windows.save(false);
    }
  });
}

}  // namespace orvane::desktop
