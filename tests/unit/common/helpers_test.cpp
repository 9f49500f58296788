#include <gtest/gtest.h>

#include "common/command_error.hpp"
#include "common/control_characters.hpp"
#include "common/digest.hpp"
#include "common/settings.hpp"
#include "common/url.hpp"

namespace orvane::common {
namespace {

TEST(CommandError, DisplayFormsAreExact) {
  EXPECT_EQ(CommandError::message("aucune installation").display(), "aucune installation");
  EXPECT_EQ(CommandError::io("disque plein").display(), "io: disque plein");
  EXPECT_EQ(CommandError::json("expected value").display(), "json: expected value");
  EXPECT_EQ(CommandError::network("timeout").display(), "réseau: timeout");
}

TEST(ControlCharacters, AsciiAndC1ControlsAndLineSeparatorsAreFoundAnywhere) {
  const std::pair<std::string_view, bool> cases[] = {
      {"/home/joueur/Jeux", false},
      {"/home/jou\xc3\xa9ur/\xe2\x80\xa7", false},  // é and U+2027 are plain characters
      {"/home/x\xc2\xa0y", false},                  // U+00A0, the first after the C1 block
      {"/home/x\xe2\x80\xaay", false},              // U+202A
      {std::string_view("/a\0b", 4), true},
      {"/a\tb", true},
      {"/a\x7f", true},
      {"\xc2\x80/a", true},           // U+0080
      {"/a\xc2\x85", true},           // U+0085, next line
      {"/a\xc2\x9f/b", true},         // U+009F
      {"/tmp/x\xe2\x80\xa8y", true},  // U+2028
      {"/tmp/x\xe2\x80\xa9y", true},  // U+2029
  };
  for (const auto& [text, control] : cases) EXPECT_EQ(has_control_character(text), control) << text;
}

TEST(JoinUrl, TrailingSlashesOfTheBaseAreDropped) {
  EXPECT_EQ(join_url("https://hub.example//", "/v1/x"), "https://hub.example/v1/x");
  EXPECT_EQ(join_url("https://hub.example", "/v1/x"), "https://hub.example/v1/x");
  EXPECT_EQ(join_url("", "/v1/x"), "/v1/x");
}

TEST(Sha1, JoinedTextsHashAsOneString) {
  EXPECT_EQ(sha1_hex("abc", ""), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(sha1_hex("abc", ""), sha1_hex_bytes("abc"));
  EXPECT_EQ(sha1_hex("ab", "c"), sha1_hex_bytes("abc"));
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Settings, OverridesReplaceOnlyTheirMembers) {
  const Settings base = built_in_settings();
  auto overridden = apply_settings_overrides(base, R"({"hub":"https://127.0.0.1:4443","ca_file":"/tmp/ca.pem"})");
  ASSERT_TRUE(overridden) << overridden.error();
  EXPECT_EQ(overridden->hub, "https://127.0.0.1:4443");
  EXPECT_EQ(overridden->ca_file, std::filesystem::path("/tmp/ca.pem"));
  EXPECT_EQ(overridden->xsts, base.xsts);

  struct Case {
    const char* json;
    const char* error;
  };
  const Case refused[] = {
      {R"({"hubb":"x"})", "unknown setting `hubb`"},
      {R"({"hub":1})", "hub: invalid type: integer `1`, expected a string"},
      {R"({"hub":"a","hub":"b"})", "duplicate field `hub`"},
      {"[]", "invalid type: a list, expected an object"},
  };
  for (const auto& c : refused) EXPECT_EQ(apply_settings_overrides(base, c.json).error(), c.error) << c.json;
}

TEST(Settings, BuiltInValuesAreWellFormed) {
  const Settings s = built_in_settings();
  for (const auto* base : {&s.hub, &s.microsoft_login, &s.xbox_user_auth, &s.xsts, &s.minecraft_services,
                           &s.mojang_session, &s.mojang_version_manifest, &s.mojang_launcher_meta, &s.mojang_assets,
                           &s.neoforge_maven, &s.client_proxy_api_url}) {
    EXPECT_EQ(base->rfind("https://", 0), 0u) << *base;
    EXPECT_NE(base->back(), '/') << *base;
  }
  EXPECT_EQ(s.manifest_public_key.size(), 45u);  // 44 Base64 characters and a line feed
  EXPECT_EQ(s.updater_public_key.size(), 152u);
  EXPECT_FALSE(s.ca_file.has_value());
}

}  // namespace
}  // namespace orvane::common
