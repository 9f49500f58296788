/*
 * Works in doubles and physical pixels, scaling the logical window size and margin first, and
 * rounds to integers only at the end.
 */
#include "desktop/flyout_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::desktop {
namespace {

// `std::clamp` lets NaN through, and casting NaN or an out-of-range double to an integer is
// undefined, so both are dealt with before the cast.
std::int32_t saturate(double value) {
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(value, low, high));
}

}  // namespace

std::pair<std::int32_t, std::int32_t> flyout_position(const core::Rect& work_area, double scale,
                                                      const std::optional<std::pair<double, double>>& click) {
  const double wx = static_cast<double>(work_area.x);
  const double wy = static_cast<double>(work_area.y);
  const double ww = static_cast<double>(work_area.width);
  const double wh = static_cast<double>(work_area.height);
  const double m = flyout_margin * scale;
  const double w = flyout_width * scale;
  const double h = flyout_height * scale;

  // For a 1920 by 1040 area at (0, 0), scale 1 and a click at (1800, 1060), x would be 1610 but is
  // held to 1528, and y is 408.
  const double lowest_x = wx + m;
  const double highest_x = std::max(wx + ww - w - m, wx);
  const double anchor_x = click ? click->first : wx + ww;
  // std::clamp requires lowest <= highest; a narrow work area breaks that.
  const double x = lowest_x > highest_x ? highest_x : std::clamp(anchor_x - w / 2, lowest_x, highest_x);

  const double anchor_y = click ? click->second : wy + wh;
  double y = wy + wh / 2 <= anchor_y ? wy + wh - h - m : wy + m;
  // In an area too low for the window, the top edge wins: a height of 600 gives -32, raised to 0.
  y = std::max(y, wy);
  return {saturate(std::round(x)), saturate(std::round(y))};
}

}  // namespace orvane::desktop
