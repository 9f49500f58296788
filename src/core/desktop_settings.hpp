#pragma once
// The player's desktop choices, which the desktop keeps in "desktop.json" and other rooms act
// on (the friends list, the game's command line). They read them through the source the
// assembly gives them, afresh at each use.

#include <array>
#include <cstdint>
#include <optional>

namespace orvane::core {

struct DesktopSettings {
  bool close_to_tray = false;
  bool notifications = true;
  bool social = false;
  // Top-left corner of the monitor the game opens on, physical pixels; none: no choice.
  std::optional<std::array<std::int32_t, 2>> monitor;
  bool opening_simple = false;

  bool operator==(const DesktopSettings&) const = default;
};

class DesktopSettingsSource {
 public:
  virtual ~DesktopSettingsSource() = default;
  // The current choices; the defaults whenever they cannot be read.
  [[nodiscard]] virtual DesktopSettings load() const = 0;
};

}  // namespace orvane::core
