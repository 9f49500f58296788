#pragma once
// The user's well-known folders. On Linux they come from the XDG base-directory
// variables: an absolute $XDG_CONFIG_HOME (else $HOME/.config) holds roaming application
// data, an absolute $XDG_DATA_HOME (else $HOME/.local/share) local application data.
// Neither an absolute variable nor an absolute $HOME means the folder cannot be obtained.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// Looks up one environment variable; none when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;

// The process's own environment.
[[nodiscard]] EnvironmentLookup process_environment();

[[nodiscard]] std::optional<std::filesystem::path> roaming_app_data_folder(
    const EnvironmentLookup& env = process_environment());
[[nodiscard]] std::optional<std::filesystem::path> local_app_data_folder(
    const EnvironmentLookup& env = process_environment());

// The player's Downloads folder from the XDG user folders; none when none is set or the
// folder does not exist.
[[nodiscard]] std::optional<std::filesystem::path> downloads_folder();

}  // namespace orvane::platform
