/*
 * Answers yes when the variable asks for software rendering, else probes the device folder and
 * answers yes when no render node opens.
 */
#include "host/software_rendering.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cstdlib>

namespace orvane::host {
namespace {

bool render_node_opens(const std::filesystem::path& dri_folder) {
  std::error_code error;
  // The error-code forms throw nothing: a folder that is missing or cannot be read ends the loop
  // and counts as having no node.
  for (std::filesystem::directory_iterator it(dri_folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->path().filename().string().starts_with("renderD")) continue;
    const int node = ::open(it->path().c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    // A node that exists but refuses this process does not count; the next one is tried.
    if (node < 0) continue;
    ::close(node);
    return true;
  }
  return false;
}

// Mesa's reading of a yes-or-no variable: anything else counts as unset.
bool says_yes(const char* value) {
  if (value == nullptr) return false;
  for (const char* yes : {"1", "true", "yes", "y"}) {
    if (g_ascii_strcasecmp(value, yes) == 0) return true;
  }
  return false;
}

}  // namespace

bool renders_in_software(const std::filesystem::path& dri_folder, const char* always_software) {
  return says_yes(always_software) || !render_node_opens(dri_folder);
}

bool renders_in_software() { return renders_in_software("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE")); }

}  // namespace orvane::host
