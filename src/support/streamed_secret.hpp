#pragma once
// One secret masked in text that arrives in pieces: the end of a piece that could start an
// occurrence is held back until the next piece shows whether it does, so an occurrence cut
// between two pieces is masked like any other.

#include <string>
#include <string_view>

namespace orvane::support {

class StreamedSecret {
 public:
  // `secret` is not empty.
  explicit StreamedSecret(std::string secret) : secret_(std::move(secret)) {}

  // Appends to `out` the masked text of what was held back and `piece`, holding back again
  // the end that could start an occurrence; with `at_end`, nothing is held back.
  void pass(std::string_view piece, bool at_end, std::string& out);

  // Forgets what is held back (a new file begins).
  void reset() { held_.clear(); }

 private:
  std::string secret_;
  std::string held_;
};

}  // namespace orvane::support
