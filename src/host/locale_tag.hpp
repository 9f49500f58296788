#pragma once
// The player's language as the web view should announce it (navigator.languages), from the
// POSIX locale the launcher was started with.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::host {

// "fr_FR.UTF-8" → "fr-FR", "de_DE@euro" → "de-DE", "en" → "en". None for "C", "POSIX"
// (with or without a codeset) and for anything that is not language[_REGION][.codeset]
// [@modifier] with a 2 or 3 letter language and a 2 letter or 3 digit region.
[[nodiscard]] std::optional<std::string> language_tag_from_locale(std::string_view locale);

// The locale that decides messages, as POSIX orders it: LC_ALL, then LC_MESSAGES, then
// LANG, an empty value counting as unset; its tag, or none.
[[nodiscard]] std::optional<std::string> player_language_tag(const std::function<const char*(const char*)>& get_env);

}  // namespace orvane::host
