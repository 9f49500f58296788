/*
 * Parses the two /proc texts in one pass each, without copying lines. A shared walker splits the
 * text into key and value views, and each reader picks the keys it knows. The views point into the
 * caller's text, so whatever outlives the pass is converted or copied.
 */
#include "platform/linux/proc_text.hpp"

#include <charconv>
#include <cstdint>
#include <limits>

#include "common/text.hpp"

namespace orvane::platform {
namespace {

struct Field {
  std::string_view key;
  std::string_view value;  // everything after the colon
};

// Calls `visit` with each line of `text` that has a colon.
template <class Visit>
void for_each_field(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line may lack a newline; the rest of the text is then consumed whole, which ends
    // the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // Only the key is trimmed: the value stays raw because the brand reader removes just one
    // space.
    visit(Field{common::trim_blanks(line.substr(0, colon)), line.substr(colon + 1)});
  }
}

// "  16318412 kB" in bytes; none when it holds no unsigned number or overflows.
std::optional<std::uint64_t> byte_count(std::string_view value) {
  value = common::trim_blanks(value);
  std::uint64_t number = 0;
  // from_chars accepts no sign for an unsigned type and reports a number too large for 64 bits as
  // an error.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc{}) return std::nullopt;
  const std::string_view unit = common::trim_blanks(value.substr(static_cast<std::size_t>(end - value.data())));
  if (unit != "kB") return number;
  // Checked before multiplying, as unsigned overflow would wrap silently. For 16318412 kB the
  // result is 16710053888 bytes.
  if (number > std::numeric_limits<std::uint64_t>::max() / 1024) return std::nullopt;
  return number * 1024;
}

}  // namespace

std::optional<MemoryStatus> read_meminfo(std::string_view text) {
  std::optional<std::uint64_t> total;
  std::optional<std::uint64_t> available;
  for_each_field(text, [&](const Field& field) {
    if (field.key == "MemTotal") {
      // An unreadable value leaves an earlier one in place; among several readable lines the last
      // wins.
      if (auto bytes = byte_count(field.value)) total = bytes;
    } else if (field.key == "MemAvailable") {
      if (auto bytes = byte_count(field.value)) available = bytes;
    }
  });
  if (!total || !available) return std::nullopt;
  return MemoryStatus{*total, *available};
}

std::vector<Processor> read_cpuinfo(std::string_view text) {
  std::vector<Processor> list;
  for_each_field(text, [&](const Field& field) {
    if (field.key == "processor") {
      list.emplace_back();
    } else if (field.key == "model name" && !list.empty()) {
      std::string_view brand = field.value;
      if (brand.starts_with(' ')) brand.remove_prefix(1);
      list.back().brand = std::string(brand);
    }
  });
  return list;
}

}  // namespace orvane::platform
