#pragma once
// The values that differ between the operating systems the launcher installs the game for.
// The core logic takes a `Platform` rather than testing the build target, so the Windows
// tables run in tests on Linux too.

#include <cstddef>
#include <optional>
#include <string_view>

namespace orvane::platform {

struct Platform {
  // Operating-system name that library rules compare against ("os": {"name": ...}).
  std::string_view os_name;
  // Platform key looked up in the Java runtime catalogue.
  std::string_view runtime_key;
  // Java executable of the game (no console) and of tools (with a console), below the
  // runtime's "bin" folder.
  std::string_view java_windowed;
  std::string_view java_console;
  // Separator of class-path entries on a Java command line.
  char classpath_separator;
  // Whether files marked executable in a runtime manifest get mode 0755.
  bool sets_exec_bit;
  // The longest secret the credential store keeps, in UTF-16 code units; none when the
  // store sets no limit of its own.
  std::optional<std::size_t> credential_secret_max_utf16;
};

// Architecture name of the machines the launcher runs on; library rules match it with
// `arch_matches`.
inline constexpr std::string_view current_arch_name = "x86_64";

[[nodiscard]] const Platform& windows_platform();
[[nodiscard]] const Platform& linux_platform();
// The platform of this build.
[[nodiscard]] const Platform& current_platform();

}  // namespace orvane::platform
