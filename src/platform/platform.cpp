/*
 * Holds one constant table per operating system, both present in every build; the build target
 * decides only which of them current_platform returns. The tables are static, so a returned
 * reference stays valid until the program ends.
 */
#include "platform/platform.hpp"

namespace orvane::platform {

// The secret's limit is counted in UTF-16 units of two bytes each, hence 2560 / 2 = 1280.
const Platform& windows_platform() {
  static constexpr Platform windows{.os_name = "windows",
                                    .runtime_key = "windows-x64",
                                    .java_windowed = "javaw.exe",
                                    .java_console = "java.exe",
                                    .classpath_separator = ';',
                                    .sets_exec_bit = false,
                                    // A generic credential holds at most 2560 bytes of UTF-16.
                                    .credential_secret_max_utf16 = 1280};
  return windows;
}

// The secret's limit is empty here, so callers must test it before using its value.
const Platform& linux_platform() {
  static constexpr Platform linux_values{.os_name = "linux",
                                         .runtime_key = "linux",
                                         .java_windowed = "java",
                                         .java_console = "java",
                                         .classpath_separator = ':',
                                         .sets_exec_bit = true,
                                         .credential_secret_max_utf16 = std::nullopt};
  return linux_values;
}

// Any target that does not define _WIN32 gets the Linux values.
const Platform& current_platform() {
#ifdef _WIN32
  return windows_platform();
#else
  return linux_platform();
#endif
}

}  // namespace orvane::platform
