/*
 * Rewrites a few settings in two configuration files of the game folder. Both patches take the
 * same path: read the whole file with its permission bits, test it line by line, and write it back
 * only when something has to change. The TOML is not parsed; a setting is recognised by the text
 * at the start of its line, after the indentation. A file that cannot be read is left alone and a
 * failed write is ignored, so the caller learns of neither.
 */
#include "launch/pinned_config.hpp"

#include <array>
#include <optional>
#include <system_error>
#include <vector>

#include "common/files.hpp"
#include "common/regular_file.hpp"
#include "common/settings.hpp"
#include "common/text.hpp"
#include "common/utf8.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view blanks = " \t\r\n\f\v";

// The pinned files are small text files; anything larger is not one the game wrote.
constexpr std::size_t max_config_bytes = 1 << 20;

// `lines` serves replacements and `whole` serves appending, where the existing text keeps its line
// ends. `mode` goes back to the file when it is written.
struct ConfigText {
  std::string whole;
  std::vector<std::string> lines;
  fs::perms mode = fs::perms::none;
};

// The file's lines when it is a regular file, not a link, that reads as UTF-8 text; "\r\n"
// and "\n" end a line, and a final line end makes no empty line after it.
std::optional<ConfigText> read_config(const fs::path& file) {
  auto read = common::read_regular_file(file, max_config_bytes, common::LinkUse::refuse);
  if (!read || !common::is_valid_utf8(read->bytes)) return std::nullopt;
  ConfigText config{std::move(read->bytes), {}, read->mode};
  const std::string& text = config.whole;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // The text after the last "\n" is a line too, and a "\r" at its end stays. "a\r\nb" gives "a"
    // and "b"; `at` then becomes 5, past the size of 4, and the loop stops.
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!last && !line.empty() && line.back() == '\r') line.pop_back();
    config.lines.push_back(std::move(line));
    at = end + 1;
  }
  return config;
}

// Replaces the file, keeping its permission bits.
void write_config(const fs::path& file, std::string_view text, fs::perms mode) {
  (void)common::write_file_atomic(file, text, {.mode = mode, .create_parents = false, .exact_mode = true});
}

// Each line ends in "\n" here, so a file with "\r\n" changes its line ends and a missing final one
// is added. Callers therefore write only when a setting really changed.
void write_lines(const fs::path& file, const ConfigText& config) {
  std::string text;
  for (const auto& line : config.lines) text += line + "\n";
  write_config(file, text, config.mode);
}

std::string_view without_indentation(std::string_view line) {
  const std::size_t start = line.find_first_not_of(blanks);
  return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

std::string_view trim_end(std::string_view text) {
  const std::size_t end = text.find_last_not_of(blanks);
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool mods_hold_boot_jar(const fs::path& mods) {
  std::error_code error;
  fs::directory_iterator it(mods, error);
  // A mods folder that is missing or cannot be opened counts as holding no boot jar, which leaves
  // fml.toml untouched.
  if (error) return false;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return false;
    if (is_boot_mod_jar(it->path().filename().string())) return true;
  }
  return false;
}

// Quotes, letter case and everything up to the last "://" are removed first, then only the
// beginning is compared, so a port or path may follow: "LocalHost:25565" in quotes becomes
// localhost:25565 and matches.
bool names_loopback(std::string_view raw_value) {
  std::string_view value = common::trim_blanks(raw_value);
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  std::string lowered = common::ascii_lowercase(value);
  if (const std::size_t scheme = lowered.rfind("://"); scheme != std::string::npos) lowered.erase(0, scheme + 3);
  for (const std::string_view prefix : {"127.", "localhost", "[::1]", "::1"})
    if (lowered.starts_with(prefix)) return true;
  return false;
}

// The pinned form of a client line, or none when no pair rewrites it.
std::optional<std::string> pin_client_setting_line(const std::string& line, const ClientAddresses& addresses) {
  // On a blank line the search finds nothing and the minimum gives the line's length, so `rest` is
  // empty and no key matches.
  const std::size_t indent = std::min(line.find_first_not_of(blanks), line.size());
  const std::string_view rest = std::string_view(line).substr(indent);
  const std::array<std::pair<std::string_view, const std::string*>, 2> pairs{
      {{"serverAddress", &addresses.server_address}, {"proxyApiUrl", &addresses.proxy_api_url}}};
  for (const auto& [key, built_in] : pairs) {
    if (!rest.starts_with(key)) continue;
    const std::string_view after_key = without_indentation(rest.substr(key.size()));
    // Keeps a longer key such as `serverAddressBackup` from being taken for `serverAddress`: what
    // follows the key there is "Backup", not "=".
    if (!after_key.starts_with('=')) continue;
    // An address that points elsewhere than this machine is kept as the file has it.
    if (!names_loopback(after_key.substr(1))) continue;
    return line.substr(0, indent) + std::string(key) + " = \"" + *built_in + "\"";
  }
  return std::nullopt;
}

}  // namespace

bool is_boot_mod_jar(std::string_view name) {
  return (name.starts_with("orvane-boot-") || name.starts_with("orvaneboot-")) && name.ends_with(".jar");
}

void patch_fml_toml(const fs::path& game_folder) {
  if (!mods_hold_boot_jar(game_folder / "mods")) return;
  const fs::path file = game_folder / "config" / "fml.toml";
  auto config = read_config(file);
  if (!config) return;
  bool found = false;
  bool changed = false;
  for (auto& line : config->lines) {
    // A commented-out setting begins with "#" and does not match, so it counts as absent and the
    // line is appended.
    if (!without_indentation(line).starts_with("earlyWindowProvider")) continue;
    found = true;
    // Compared without surrounding blanks, so an indented line that is already right causes no
    // write.
    if (common::trim_blanks(line) == pinned_early_window_line) continue;
    line = pinned_early_window_line;
    changed = true;
  }
  if (found && changed) write_lines(file, *config);
  if (!found) {
    // Trailing blanks and empty lines are cut first, so the setting lands directly below the last
    // text.
    const std::string appended =
        std::string(trim_end(config->whole)) + "\n" + std::string(pinned_early_window_line) + "\n";
    write_config(file, appended, config->mode);
  }
}

void patch_client_toml(const fs::path& game_folder, const ClientAddresses& addresses) {
  const fs::path file = game_folder / "config" / "vozudadezuzud-client.toml";
  auto config = read_config(file);
  if (!config) return;
  bool changed = false;
  for (auto& line : config->lines) {
    if (auto pinned = pin_client_setting_line(line, addresses)) {
      line = std::move(*pinned);
      changed = true;
    }
  }
  if (changed) write_lines(file, *config);
}

// The addresses are copied out, so the result stays valid after `settings` is released.
ClientAddresses built_in_client_addresses() {
  const auto settings = common::current_settings();
  return {settings->client_server_address, settings->client_proxy_api_url};
}

}  // namespace orvane::launch
