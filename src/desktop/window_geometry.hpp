#pragma once
// Recording and restoring where the windows are, pinning, and the two writes of the window
// store: the saver thread's and the quit paths'.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "common/sleeper.hpp"
#include "core/app.hpp"

namespace orvane::desktop {

// GTK takes window sizes as 16-bit signed extents; a record's size is clamped to 1..this.
inline constexpr std::uint32_t max_window_extent = 32767;

// Records the window's outer position, and its inner size when `with_size`, unless it is
// minimized or hidden or the host cannot tell where it is.
void record_window_geometry(core::App& app, std::string_view label, bool with_size);
// Puts the window at its recorded place when a monitor contains the point 40 right and 20
// below the recorded corner (computed in 64 bits); whether it was applied.
[[nodiscard]] bool restore_window_geometry(core::App& app, std::string_view label, bool with_size);
void restore_main_window(core::App& app);

// After a tool window was built: it watches its bridge topic and is recorded as open. On a
// failed build prints "fenêtre {label} : {error}" and passes the failure on.
[[nodiscard]] common::Expected<void, std::string> apply_window_record(core::App& app,
                                                                      common::Expected<void, std::string> built,
                                                                      std::string_view label);
// A tool window was destroyed: recorded closed unless the end of a game closed it or the
// launcher is quitting.
void save_window_records_on_event(core::App& app, std::string_view label);

void set_window_pinned(core::App& app, std::string_view label, bool pinned);
[[nodiscard]] bool window_pinned(core::App& app, std::string_view label);

// The quit paths: sets `quitting` and writes the store now; no periodic write follows.
void save_window_records_for_exit(core::App& app);
// Starts the thread that writes the store within a second of a change; it ends when the
// application is destroyed.
void start_window_state_saver(core::App& app, common::Sleeper& sleeper);

}  // namespace orvane::desktop
