/*
 * Reads two files of the game folder and lets through only values that pass their checks. The
 * stats go from a size-limited read through a UTF-8 check and a strict parse to `read_stats`,
 * where one bad member voids the whole object. The options go from a bounded line reader to a key
 * by key scan, where a bad value costs only its own option. Each reader has a text form that does
 * the checking and a folder form that fetches the text first.
 */
#include "launch/session_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>

#include "common/regular_file.hpp"
#include "common/text.hpp"
#include "common/utf8.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;
using common::Json;

constexpr std::size_t max_stats_bytes = 4096;
constexpr std::size_t max_option_lines = 500;
constexpr std::size_t max_options_bytes = 1 << 20;

bool is_integer(const Json& value) { return value.is_number_integer(); }

// Gives the number when it is a JSON integer inside the bounds; 5.0 is refused because it is
// stored as a floating-point number. `high` must not be negative, since it is cast to unsigned
// below.
std::optional<std::int64_t> integer_in(const Json& value, std::int64_t low, std::int64_t high) {
  if (!is_integer(value)) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // Compared while still unsigned, so a value beyond the signed range is refused before the cast
    // could turn it negative.
    if (number > static_cast<std::uint64_t>(high)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  const auto number = value.get<std::int64_t>();
  if (number < low || number > high) return std::nullopt;
  return number;
}

bool fps_figure(const Json& value) {
  const auto number = integer_in(value, 0, 1000);
  // Only multiples of 5 pass: 60 does, 62 does not.
  return number && *number % 5 == 0;
}

bool fps_bins(const Json& value) {
  if (!value.is_array() || value.size() != 11) return false;
  std::int64_t sum = 0;
  for (const auto& bin : value) {
    const auto share = integer_in(bin, 0, 100);
    if (!share) return false;
    sum += *share;
  }
  // The eleven shares are whole percents that must add up to exactly 100, so a total of 99 is
  // refused. A sum of 0 means that all the bins are zero, since no share can be negative.
  return sum == 100 || sum == 0;
}

std::optional<double> half_rounded_stutters(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double rate = value.get<double>();
  // Written as a negated range so that a NaN, for which both comparisons are false, is refused
  // too.
  if (!(rate >= 0.0 && rate <= 600.0)) return std::nullopt;
  // Doubling, rounding and halving gives steps of 0.5: 2.3 becomes 4.6, then 5, then 2.5.
  return std::round(rate * 2.0) / 2.0;
}

// Builds a new object from the checked members instead of returning the input, so a member that is
// not named here never reaches the record.
std::optional<Json> read_stats(const Json& stats) {
  if (!stats.is_object()) return std::nullopt;
  const auto member = [&](const char* name) -> const Json* {
    const auto found = stats.find(name);
    return found == stats.end() ? nullptr : &*found;
  };
  const Json* v = member("v");
  if (v == nullptr || integer_in(*v, 1, 1) != 1) return std::nullopt;
  const Json* stutters = member("stutters_per_min");
  const auto rounded = stutters == nullptr ? std::nullopt : half_rounded_stutters(*stutters);
  if (!rounded) return std::nullopt;
  const Json* bins = member("fps_bins");
  if (bins == nullptr || !fps_bins(*bins)) return std::nullopt;
  const Json* vendor = member("gpu_vendor");
  if (vendor == nullptr || !vendor->is_string() || !match_gpu_vendor(vendor->get<std::string>())) return std::nullopt;
  const Json* vram = member("vram_gb");
  // Null is accepted as a value, but the member itself must be present.
  if (vram == nullptr || (!vram->is_null() && !integer_in(*vram, 0, 32))) return std::nullopt;
  const Json* average = member("fps_avg");
  const Json* low = member("fps_low1");
  if (average == nullptr || !fps_figure(*average) || low == nullptr || !fps_figure(*low)) return std::nullopt;
  const Json* shaders = member("shaders");
  if (shaders == nullptr || !shaders->is_boolean()) return std::nullopt;
  return Json{{"fps_avg", *average},   {"fps_bins", *bins},   {"fps_low1", *low},
              {"gpu_vendor", *vendor}, {"shaders", *shaders}, {"stutters_per_min", *rounded},
              {"vram_gb", *vram}};
}

// The first lines of the file, without waiting on anything but a regular file.
std::optional<std::string> first_lines(const fs::path& path) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once. The type is then checked
  // on the open descriptor, so the file checked is the very one read, even if the path is replaced
  // meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  std::size_t lines = 0;
  std::array<char, 8192> buffer{};
  while (lines < max_option_lines && text.size() < max_options_bytes) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // An interrupted read is tried again; any other error ends the loop like the end of the file,
    // and the text gathered so far is still used.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Stops inside the buffer at the 500th line end, so bytes after it, even invalid UTF-8, cannot
    // affect the options.
    for (ssize_t i = 0; i < got && lines < max_option_lines; ++i) {
      text += buffer[static_cast<std::size_t>(i)];
      if (buffer[static_cast<std::size_t>(i)] == '\n') ++lines;
    }
  }
  ::close(fd);
  return text;
}

}  // namespace

fs::path session_stats_path(const fs::path& game_folder) {
  return game_folder / "vozudadezuzud" / "session-stats.json";
}

std::optional<std::string> match_gpu_vendor(const std::optional<std::string_view>& vendor) {
  if (!vendor) return std::nullopt;
  for (const std::string_view known : {"amd", "intel", "apple", "other", "nvidia"})
    if (*vendor == known) return std::string(known);
  return std::nullopt;
}

std::optional<Json> read_session_stats_text(std::string_view text) {
  if (text.size() > max_stats_bytes || !common::is_valid_utf8(text)) return std::nullopt;
  auto parsed = common::parse_strict(text);
  if (!parsed) return std::nullopt;
  return read_stats(*parsed);
}

std::optional<Json> read_session_stats(const fs::path& game_folder) {
  auto file = common::read_regular_file(session_stats_path(game_folder), max_stats_bytes);
  if (!file) return std::nullopt;
  return read_session_stats_text(file->bytes);
}

GameOptions read_game_options_text(std::string_view text) {
  GameOptions options;
  // One invalid sequence anywhere in the text leaves all four options absent.
  if (!common::is_valid_utf8(text)) return options;
  std::size_t lines = 0;
  while (!text.empty() && lines < max_option_lines) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a line end left, the rest of the text is the last line and the emptied view ends the
    // loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lines;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, colon);
    const auto value = common::read_decimal_u32(common::trim_unicode_space(line.substr(colon + 1)));
    const auto in = [&](std::uint32_t low, std::uint32_t high) -> std::optional<std::uint32_t> {
      if (value && *value >= low && *value <= high) return value;
      return std::nullopt;
    };
    // Assigned even when the value is refused, which clears an earlier one: "maxFps:120" followed
    // by "maxFps:999" leaves the option absent.
    if (key == "guiScale") options.gui_scale = in(0, 8);
    if (key == "renderDistance") options.render_distance = in(2, 64);
    if (key == "maxFps") options.max_fps = in(1, 260);
    if (key == "graphicsMode") options.graphics = in(0, 3);
  }
  return options;
}

GameOptions read_game_options(const fs::path& game_folder) {
  const auto text = first_lines(game_folder / "options.txt");
  return text ? read_game_options_text(*text) : GameOptions{};
}

}  // namespace orvane::launch
