#include "host/web_sandbox.hpp"

#include <webkit2/webkit2.h>

#include <cstdio>

#include "common/text.hpp"
#include "host/gobject.hpp"

namespace orvane::host {

common::Expected<void, std::string> probe_web_sandbox(const char* bwrap) {
  const gchar* argv[] = {bwrap,   "--unshare-pid", "--unshare-net", "--unshare-uts", "--ro-bind", "/",    "/",
                         "--dev", "/dev",          "--proc",        "/proc",         "--",        "true", nullptr};
  gchar* output = nullptr;
  gint status = 0;
  Error error;
  const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                                    nullptr, nullptr, &output, &status, error.out());
  const std::string said = output == nullptr ? std::string() : std::string(common::trim_blanks(output));
  g_free(output);
  if (ran == FALSE) return common::Unexpected(error.message());
  if (Error exit; g_spawn_check_wait_status(status, exit.out()) == FALSE) {
    return common::Unexpected(said.empty() ? exit.message() : said);
  }
  return {};
}

void enable_web_sandbox(WebKitWebContext* context) {
  auto usable = probe_web_sandbox();
  if (!usable) {
    std::fprintf(stderr, "bac à sable des pages impossible (%s) : les pages tournent sans lui\n",
                 usable.error().c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace orvane::host
