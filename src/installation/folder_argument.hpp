#pragma once
// A folder that the page hands to a command (a picked or typed folder), checked before
// anything is asked or touched: the page sends any text.

#include <filesystem>
#include <string_view>

#include "common/command_error.hpp"

namespace orvane::installation {

inline constexpr const char* not_absolute_text = "choisissez un dossier complet (chemin absolu)";
inline constexpr const char* control_character_text =
    "ce chemin contient un caractère de contrôle : choisissez un autre dossier";

// The folder; refuses a text holding a control character (NUL included, which the system
// calls would silently cut the path at; the C1 controls and U+2028/U+2029 too, see
// common/control_characters.hpp) with `control_character_text`, and a relative path with
// `not_absolute_text`.
[[nodiscard]] common::Result<std::filesystem::path> folder_argument(std::string_view text);

}  // namespace orvane::installation
