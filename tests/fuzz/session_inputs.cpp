// What the player's side hands the launcher around a game session: a support link, a log
// line to mask, the game's stats file and its options. The first byte chooses the reader,
// the rest is its input.
#include <string>
#include <vector>

#include "common/utf8.hpp"
#include "fuzz_input.hpp"
#include "launch/session_files.hpp"
#include "support/log_masking.hpp"
#include "support/support_link.hpp"

namespace {

using orvane::fuzz::require;

const std::vector<std::string> secrets{"fuzz-secret-token"};

// Text that is no support link passes, and so does a link without a ticket; only a ticket that was
// read must be above 0.
void check_link(std::string_view text) {
  const auto request = orvane::support::support_request_of(text);
  if (request && request->ticket) require(*request->ticket > 0, "a ticket is above 0");
}

// The UTF-8 promise holds only for valid input, since masking is not expected to repair broken
// text.
void check_masking(std::string_view text) {
  const std::string masked = orvane::support::mask_line(text, secrets);
  require(masked.find(secrets[0]) == std::string::npos, "no secret survives masking");
  if (orvane::common::is_valid_utf8(text)) require(orvane::common::is_valid_utf8(masked), "masking keeps UTF-8");
}

// Refused text ends the check, so these bounds bind only accepted stats: 4097 bytes must be
// refused, while exactly 4096 may pass.
void check_stats(std::string_view text) {
  const auto stats = orvane::launch::read_session_stats_text(text);
  if (!stats) return;
  require(text.size() <= 4096, "no stats above 4096 bytes");
  require((*stats)["fps_bins"].size() == 11, "eleven bins");
  const double stutters = (*stats)["stutters_per_min"].get<double>();
  require(stutters >= 0.0 && stutters <= 600.0, "stutters within range");
}

// Each option is checked on its own and may be absent, so one missing value does not hide another
// that is out of range.
void check_options(std::string_view text) {
  const auto options = orvane::launch::read_game_options_text(text);
  require(!options.gui_scale || *options.gui_scale <= 8, "gui scale in range");
  require(!options.render_distance || (*options.render_distance >= 2 && *options.render_distance <= 64),
          "render distance in range");
  require(!options.max_fps || (*options.max_fps >= 1 && *options.max_fps <= 260), "max fps in range");
  require(!options.graphics || *options.graphics <= 3, "graphics in range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without a first byte there is no reader to choose, and size - 1 would wrap around.
  if (size == 0) return 0;
  const auto text = orvane::fuzz::as_text(data + 1, size - 1);
  // The remainder keeps every byte value usable: a first byte of 6 gives 2 and runs check_stats on
  // the rest.
  switch (data[0] % 4) {
    case 0:
      check_link(text);
      break;
    case 1:
      check_masking(text);
      break;
    case 2:
      check_stats(text);
      break;
    default:
      check_options(text);
  }
  return 0;
}
