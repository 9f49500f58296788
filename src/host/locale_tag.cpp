/*
 * Turns a POSIX locale name into a language tag by cutting suffixes, checking the language and
 * region, then fixing their case. The environment is read through a function the caller passes in.
 */
#include "host/locale_tag.hpp"

#include <algorithm>
#include <cctype>

namespace orvane::host {
namespace {

// The cast matters: the cctype tests are undefined for negative char values. Empty text passes, so
// callers check the size too.
bool all_of(std::string_view text, int (*test)(int)) {
  return std::all_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::optional<std::string> language_tag_from_locale(std::string_view locale) {
  // For "de_DE.UTF-8@euro" this leaves "de_DE.UTF-8", then "de_DE".
  locale = locale.substr(0, locale.find('@'));
  locale = locale.substr(0, locale.find('.'));
  if (locale == "C" || locale == "POSIX") return std::nullopt;

  const auto underscore = locale.find('_');
  const std::string_view language = locale.substr(0, underscore);
  const std::string_view region =
      underscore == std::string_view::npos ? std::string_view() : locale.substr(underscore + 1);
  if (language.size() < 2 || language.size() > 3 || !all_of(language, std::isalpha)) return std::nullopt;
  const bool region_ok = region.empty() || (region.size() == 2 && all_of(region, std::isalpha)) ||
                         (region.size() == 3 && all_of(region, std::isdigit));
  // "fr" is accepted but "fr_" is not.
  if (!region_ok || (underscore != std::string_view::npos && region.empty())) return std::nullopt;

  std::string tag;
  for (char c : language) tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!region.empty()) {
    tag += '-';
    for (char c : region) tag += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return tag;
}

std::optional<std::string> player_language_tag(const std::function<const char*(const char*)>& get_env) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = get_env(name);
    // The first non-empty value decides even if it gives no tag: LC_ALL=C hides LANG=fr_FR.
    if (value != nullptr && *value != '\0') return language_tag_from_locale(value);
  }
  return std::nullopt;
}

}  // namespace orvane::host
