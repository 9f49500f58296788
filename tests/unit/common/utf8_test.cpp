/*
 * Checks UTF-8 validation, trimming, cutting by characters and repair of broken bytes, with inputs
 * written as raw bytes where the encoding matters.
 */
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
  // The escapes are U+00A0 and U+3000, spaces outside ASCII.
  EXPECT_EQ(trim_unicode_space("\xc2\xa0\t é \xe3\x80\x80"), "é");
  EXPECT_EQ(trim_unicode_space("  "), "");
  // The count is in characters: two of them here take four bytes.
  EXPECT_EQ(utf8_prefix("éàü", 2), "éà");
  EXPECT_EQ(utf8_prefix("ab", 5), "ab");
}

TEST(Utf8, RepairsInvalidSequencesAndFindsACutCharacter) {
  const std::string bad = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string repaired;
    std::size_t incomplete_tail;
  };
  // A sequence cut short gets one mark for all its bytes, so E2 82 gives one, while ED A0 80 can
  // never become valid and gives three. The tail counts bytes still waiting for more at the end: 2
  // for E2 82, but 0 once an x follows.
  const Case cases[] = {
      {"plain ascii text, long enough for words", "plain ascii text, long enough for words", 0},
      {"Fenêtre 😀", "Fenêtre 😀", 0},
      {std::string("a\xFF") + "b", "a" + bad + "b", 0},
      {"cut \xE2\x82", "cut " + bad, 2},
      {"cut \xF0\x9F\x98", "cut " + bad, 3},
      {"\xC3", bad, 1},
      {"\xE2\x82x", bad + "x", 0},
      {"\xED\xA0\x80", bad + bad + bad, 0},  // a surrogate: the lead alone, then each byte
      {"\xC0\xAF", bad + bad, 0},
      {"\xF4\x90\x80\x80", bad + bad + bad + bad, 0},
      {std::string("0123456\x80") + "89abcdef", "0123456" + bad + "89abcdef", 0},
      {"é\x80", "é" + bad, 0},
  };
  for (const auto& c : cases) {
    // The leading mark shows that the repair appends and keeps what out already held.
    std::string out = ">";
    append_utf8_lossy(out, c.bytes);
    EXPECT_EQ(out, ">" + c.repaired) << c.bytes;
    EXPECT_EQ(incomplete_utf8_tail(c.bytes), c.incomplete_tail) << c.bytes;
  }
}

}  // namespace
}  // namespace orvane::common
