#pragma once
// Two corrections of the game's configuration made right before it starts, while no game
// can be reading the files: the loader's early window pinned to the server's boot mod in
// "config/fml.toml", and loopback addresses in "config/vozudadezuzud-client.toml" replaced
// by the built-in ones. Neither reports anything: a missing or unreadable file, a link, a
// FIFO or anything else that is not a regular file, a file over 1 MiB or not valid UTF-8,
// or a failed write, leaves the file exactly as it was (the read never waits). A file is
// written only when a line changed, through a temporary file in its folder and a rename,
// with the permission bits it had; it is never created. A rewritten file has LF line ends
// and ends with one.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::launch {

inline constexpr std::string_view pinned_early_window_line = R"(earlyWindowProvider = "orvaneboot")";

// Whether a name of the mods folder is the boot mod's jar: "orvane-boot-" or "orvaneboot-"
// then anything, ending in ".jar" (case counts).
[[nodiscard]] bool is_boot_mod_jar(std::string_view name);

// When the mods folder holds a boot mod jar: every "earlyWindowProvider" line of fml.toml
// becomes the pinned line (a line already equal to it after trimming stays, indentation
// included); without such a line, the pinned line is appended after the text's trailing
// white space is dropped.
void patch_fml_toml(const std::filesystem::path& game_folder);

struct ClientAddresses {
  std::string server_address;  // host name, no scheme or port
  std::string proxy_api_url;   // https address of a host, no path
};

// A `serverAddress` or `proxyApiUrl` line whose value (quotes and blanks dropped, ASCII
// lower-cased, after the last "://") starts with "127.", "localhost", "[::1]" or "::1" is
// replaced by the indentation, the key, " = " and the built-in value in double quotes.
void patch_client_toml(const std::filesystem::path& game_folder, const ClientAddresses& addresses);

// The built-in addresses of the settings in force.
[[nodiscard]] ClientAddresses built_in_client_addresses();

}  // namespace orvane::launch
