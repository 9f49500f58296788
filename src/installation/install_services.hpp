#pragma once
// What the installation commands use besides the application handle, injectable so that
// tests can record telemetry, pretend a game runs and skip real waits. The game probe has
// no default: the launch answers it, and the assembly wires it.

#include "common/clock.hpp"
#include "common/sleeper.hpp"
#include "core/game_probe.hpp"
#include "platform/opener.hpp"
#include "platform/platform.hpp"
#include "platform/volumes.hpp"
#include "telemetry/telemetry.hpp"

namespace orvane::installation {

struct InstallServices {
  const core::GameProbe& game;
  core::TelemetrySink* telemetry = &telemetry::process_telemetry();
  common::Sleeper* sleeper = &common::system_sleeper();
  const platform::Platform* platform = &platform::current_platform();
  const platform::Volumes* volumes = &platform::system_volumes();
  const common::WallClock* clock = &common::system_wall_clock();
  const platform::FolderOpener* opener = &platform::desktop_opener();
};

}  // namespace orvane::installation
