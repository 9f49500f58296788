/*
 * Joins addresses by stripping slashes from the base alone: "a//" and "/b" give "a/b", but "a/"
 * and "b" give "ab".
 */
#include "common/url.hpp"

#include "common/settings.hpp"

namespace orvane::common {

std::string join_url(std::string_view base, std::string_view path) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  std::string url(base);
  url += path;
  return url;
}

std::string hub_base_url() { return join_url(current_settings()->hub, ""); }

}  // namespace orvane::common
