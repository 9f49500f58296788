#include "common/utf8.hpp"

#include <gtest/gtest.h>

namespace orvane::common {
namespace {

TEST(Utf8, Validity) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("Fenêtre ℹ 😀"));
  EXPECT_FALSE(is_valid_utf8("\xff"));
  EXPECT_FALSE(is_valid_utf8("\xc3"));              // cut short
  EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));  // above U+10FFFF
}

TEST(Utf8, TrimsUnicodeSpaceAndCutsOnCharacters) {
  EXPECT_EQ(trim_unicode_space("\xc2\xa0\t é \xe3\x80\x80"), "é");
  EXPECT_EQ(trim_unicode_space("  "), "");
  EXPECT_EQ(utf8_prefix("éàü", 2), "éà");
  EXPECT_EQ(utf8_prefix("ab", 5), "ab");
}

}  // namespace
}  // namespace orvane::common
