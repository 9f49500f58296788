// A later start of the launcher: the hand-over line the running instance reads, and the
// deep-link rule applied to the command line it carries. The input is also taken directly
// as a command line whose arguments are separated by NUL bytes.
#include <string>
#include <vector>

#include "common/text.hpp"
#include "fuzz_input.hpp"
#include "core/deep_link.hpp"
#include "core/hand_over.hpp"

namespace {

const std::vector<std::string> schemes{"orvane"};

void check_link_rule(const std::vector<std::string>& args) {
  using orvane::fuzz::require;
  const auto link = orvane::core::link_from_command_line(args, schemes);
  if (!link) return;
  require(args.size() == 2 && *link == args[1], "a link is the one argument after the program");
  require(orvane::common::equals_ignoring_case(std::string_view(*link).substr(0, 7), "orvane:"),
          "a link has the launcher's scheme");
  for (const char c : *link) require(static_cast<unsigned char>(c) > 0x20 && c != 0x7f, "a link has no blank");
}

std::vector<std::string> split_at_nul(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end = text.find('\0'); end != std::string_view::npos; end = text.find('\0', start)) {
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = orvane::fuzz::as_text(data, size);
  if (const auto hand_over = orvane::core::parse_hand_over(text)) check_link_rule(hand_over->args);
  check_link_rule(split_at_nul(text));
  return 0;
}
