#include "support/streamed_secret.hpp"

#include <algorithm>

#include "support/token_masking.hpp"

namespace orvane::support {

void StreamedSecret::pass(std::string_view piece, bool at_end, std::string& out) {
  held_.append(piece);
  const std::string_view text = held_;
  const std::size_t masked = append_through_last_secret(out, text, secret_);
  // After the last occurrence, only the last `size - 1` bytes may start one that the next
  // piece completes.
  const std::size_t keep = at_end ? 0 : std::min(secret_.size() - 1, text.size() - masked);
  out.append(text.substr(masked, text.size() - masked - keep));
  held_.erase(0, held_.size() - keep);
}

}  // namespace orvane::support
