#pragma once
// Where the optimisation window opens when it has no saved place: beside the tray icon, on
// the monitor of the last click on it (else the primary monitor).

#include <cstdint>
#include <optional>
#include <utility>

#include "core/host.hpp"

namespace orvane::desktop {

inline constexpr double flyout_width = 380;   // logical pixels
inline constexpr double flyout_height = 620;  // logical pixels
inline constexpr double flyout_margin = 12;   // logical pixels

// The outer top-left corner, physical pixels, for a work area of scale `scale`. The window
// is centred on the click's x (else the right edge) and kept `margin` inside the work area;
// it stands on the bottom when the click is in the lower half (or unknown), else hangs from
// the top. A work area narrower than the window and both margins puts it at its left edge.
[[nodiscard]] std::pair<std::int32_t, std::int32_t> flyout_position(
    const core::Rect& work_area, double scale, const std::optional<std::pair<double, double>>& click);

}  // namespace orvane::desktop
