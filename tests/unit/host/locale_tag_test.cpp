/*
 * Checks how a locale name becomes a language tag and which environment variable supplies that
 * name. The first test feeds names straight to the conversion; the second passes a lookup function
 * over a map, so the process environment is never touched.
 */
#include "host/locale_tag.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orvane::host {
namespace {

TEST(LanguageTag, FollowsTheLocaleName) {
  const std::map<std::string, std::string> cases = {
      {"fr_FR.UTF-8", "fr-FR"},
      {"fr_CA", "fr-CA"},
      {"en", "en"},
      {"de_DE@euro", "de-DE"},
      {"sr_RS.UTF-8@latin", "sr-RS"},
      {"es_419.UTF-8", "es-419"},
      {"EN_us", "en-US"},
      {"ast_ES", "ast-ES"},
      {"C", ""},
      {"POSIX", ""},
      {"C.UTF-8", ""},
      {"", ""},
      {"f", ""},
      {"fr_", ""},
      {"fr_FRA", ""},
      {"fr-FR", ""},
      {"../../x", ""},
      {"fr_F1", ""},
  };
  // An empty expected tag stands for no tag. Encoding and modifier are dropped and case is
  // normalised, so "EN_us" gives "en-US", while a three-letter region such as "fr_FRA" is refused.
  for (const auto& [locale, tag] : cases) EXPECT_EQ(language_tag_from_locale(locale).value_or(""), tag) << locale;
}

TEST(LanguageTag, TakesLcAllThenLcMessagesThenLang) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string tag;
  };
  const Case cases[] = {
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_GB"}}, "de-DE"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_GB"}}, "fr-FR"},
      {{{"LANG", "en_GB.UTF-8"}}, "en-GB"},
      // The deciding locale is "C": no tag, even with a LANG below it.
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // Null means unset, which differs from a variable set to an empty text; the second case shows
    // that both are passed over.
    const auto tag = player_language_tag([&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(tag.value_or(""), c.tag);
  }
}

}  // namespace
}  // namespace orvane::host
