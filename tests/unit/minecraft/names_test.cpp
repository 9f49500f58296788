/*
 * Runs each sample through three name checks of differing strictness. A plain name is a single
 * segment, a library path may also contain slashes, and a runtime key additionally tolerates "."
 * segments. All three refuse the samples with a ".." segment, a leading slash, a backslash, a
 * colon or a control character.
 */
#include "minecraft/names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::minecraft {
namespace {

using namespace std::string_literals;

TEST(MetadataNames, OnlyNamesThatStayInTheirFolderPass) {
  struct Case {
    std::string text;
    bool plain;
    bool library_path;
    bool runtime_key;
  };
  // The s suffix keeps the zero byte inside "a\0b". A plain literal would end there and test the
  // accepted name "a".
  const Case cases[] = {
      {"1.21.1", true, true, true},
      {"bin/java", false, true, true},
      {"a//b", false, true, true},
      {"", false, false, false},
      {".", false, false, true},
      {"..", false, false, false},
      {"bin/./java", false, false, true},
      {"a/../b", false, false, false},
      {"a/..", false, false, false},
      {"/etc/passwd", false, false, false},
      {"bin\\java.exe", false, false, false},
      {"C:x", false, false, false},
      {"C:/x", false, false, false},
      {"a:b.jar", false, false, false},
      {"..x", true, true, true},
      {"a\0b"s, false, false, false},
      {"a\nb", false, false, false},
      {"lib/\x7f", false, false, false},
      {"caf\xc3\xa9", true, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_plain_name(c.text), c.plain) << c.text;
    EXPECT_EQ(is_safe_relative_path(c.text), c.library_path) << c.text;
    EXPECT_EQ(is_safe_runtime_key(c.text), c.runtime_key) << c.text;
  }
}

// Lengths of 39 and 41 fail on count alone. The last two samples are 40 characters long, so only
// their non-hex characters can refuse them.
TEST(MetadataNames, AssetHashesAreFortyHexDigits) {
  EXPECT_TRUE(is_sha1_hex("0123456789abcdefABCDEF0123456789abcdef01"));
  EXPECT_FALSE(is_sha1_hex("0123456789abcdef0123456789abcdef0123456"));
  EXPECT_FALSE(is_sha1_hex("0123456789abcdef0123456789abcdef012345678"));
  EXPECT_FALSE(is_sha1_hex("../3456789abcdef0123456789abcdef01234567"));
  EXPECT_FALSE(is_sha1_hex("g123456789abcdef0123456789abcdef01234567"));
}

}  // namespace
}  // namespace orvane::minecraft
