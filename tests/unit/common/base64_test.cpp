#include "common/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::common {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64_encode(std::string_view(bytes)), text) << bytes;
    EXPECT_EQ(base64_decode_strict(text), std::optional<std::string>(bytes)) << text;
  }
}

TEST(Base64, EveryByteValueAndLengthRoundTrips) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(255 - i));
  for (std::size_t length = 0; length <= bytes.size(); length += 1 + length / 8) {
    const std::string_view part(bytes.data(), length);
    EXPECT_EQ(base64_decode_strict(base64_encode(part)), std::optional<std::string>(part)) << length;
  }
}

TEST(Base64, StrictDecodingRefusesEveryOtherForm) {
  const char* refused[] = {
      "QQ",        // padding left out
      "QQ=",       // length not a multiple of four
      "QR==",      // unused bits of the last symbol set
      "QUJ=",      // the same with one '='
      "Q===",      // three '='
      "====",
      "QQ=A",      // '=' before the end
      "Q=Q=",
      "QQ==QUJD",  // padding inside the text
      "QQ== ",     // white space
      " QQ==",
      "QU\nJD",
      "-_8=",      // URL-safe alphabet
      "QUJ\xc3",   // not ASCII
      "QU.D",
  };
  for (const char* text : refused) EXPECT_EQ(base64_decode_strict(text), std::nullopt) << text;
  EXPECT_EQ(base64_decode_strict("QQ=="), std::optional<std::string>("A"));
  EXPECT_EQ(base64_decode_strict("QUI="), std::optional<std::string>("AB"));
}

}  // namespace
}  // namespace orvane::common
