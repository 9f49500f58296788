#include "config/link_scope.hpp"

#include <algorithm>
#include <array>

#include "common/text.hpp"

namespace orvane::config {

bool link_in_scope(std::string_view url) {
  // A control character or a space would let one address pass as another to the opener.
  if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
    return false;
  }
  constexpr std::array<std::string_view, 4> allowed{"mailto:", "tel:", "http://", "https://"};
  return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view prefix) {
    return common::starts_with_ignoring_case(url, prefix) && url.size() > prefix.size();
  });
}

}  // namespace orvane::config
