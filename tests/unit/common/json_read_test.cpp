/*
 * Feeds small JSON texts to the strict and lenient parsers, the typed readers and the writers, and
 * compares results and exact error texts. The parsers hand back a result that holds either a
 * document or an error, while the typed readers throw JsonReadError. read_document joins both
 * steps and returns the reader's error as text, led by the path to the element at fault.
 */
#include "common/json_read.hpp"

#include <gtest/gtest.h>

#include "common/json_write.hpp"

namespace orvane::common {
namespace {

TEST(StrictJson, RepeatedMemberMakesTheDocumentInvalid) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Equal values do not excuse a repeated name, and nesting does not hide one. The last two rows
  // fail for other reasons: text after the end of the document, and an escaped surrogate without
  // its partner.
  const Case cases[] = {
      {R"({"a":1,"b":2})", true},
      {R"({"a":1,"a":1})", false},
      {R"({"x":{"a":1,"a":2}})", false},
      {R"([{"a":1},{"a":2}])", true},  // the same name in two objects is fine
      {R"({"a":{"a":1}})", true},
      {R"({"a":1} x)", false},
      {R"({"a":"\ud800"})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_strict(c.text).has_value(), c.valid) << c.text;
  EXPECT_EQ(parse_strict(R"({"a":1,"a":1})").error(), "duplicate field `a`");
}

TEST(StrictJson, RepeatedMembersAreFoundInObjectsOfAnySize) {
  // Objects past a few members are checked through an index: the same rules must hold there.
  const auto object = [](int members, const std::string& extra) {
    // Each member's value holds the name a at two levels, which is legal because the objects
    // differ; a check that mixed up levels would refuse it. Every generated member ends with a
    // comma, so extra must supply a last one.
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += "\"k" + std::to_string(i) + "\":{\"a\":1,\"b\":[{\"a\":2}]},";
    return text + extra + "}";
  };
  // The extra member adds one, so the objects hold 4, 16, 17, 18 and 401 members.
  for (const int members : {3, 15, 16, 17, 400}) {
    EXPECT_TRUE(parse_strict(object(members, R"("last":0)"))) << members;
    // The repeat always comes last: first of the earliest member, then of the one just before it,
    // then of a pair inside a nested object.
    EXPECT_EQ(parse_strict(object(members, R"("k0":0)")).error(), "duplicate field `k0`") << members;
    EXPECT_EQ(parse_strict(object(members, "\"k" + std::to_string(members - 1) + "\":0")).error(),
              "duplicate field `k" + std::to_string(members - 1) + "`")
        << members;
    EXPECT_EQ(parse_strict(object(members, R"("x":{"a":1,"a":2})")).error(), "duplicate field `a`") << members;
  }
}

TEST(StrictJson, LenientParseKeepsTheLastRepeatedMember) {
  auto doc = parse_lenient(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(doc);
  // b comes twice, as 1 and then 3, and the later value stays. This writer sorts names, so a leads
  // although b was read first.
  EXPECT_EQ(write_sorted_compact(*doc), R"({"a":2,"b":3})");
}

// `depth` levels of `open`, then `inner`, then as many `close`.
std::string nested(std::size_t depth, std::string_view open, std::string_view inner, std::string_view close) {
  std::string text;
  // This is the exact final length: two levels of [ and ] around 1 take 2 * (1 + 1) + 1 = 5 bytes.
  text.reserve(depth * (open.size() + close.size()) + inner.size());
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonNesting, BothReadersRefuseDocumentsDeeperThanTheLimit) {
  const std::string too_deep = "document nested deeper than 256 levels";
  struct Case {
    std::string text;
    bool reads;
  };
  // Lists and objects both count as levels, plain values do not: 256 lists around 1 are read,
  // while 256 objects around an empty list make 257 levels and are refused. The row of 100,000
  // rounds opens two levels each time.
  const Case cases[] = {
      {nested(max_json_depth, "[", "1", "]"), true},
      {nested(max_json_depth, R"({"a":)", "[]", "}"), false},  // the empty list is one level more
      {nested(max_json_depth - 1, R"({"a":)", "[]", "}"), true},
      {nested(max_json_depth + 1, "[", "", "]"), false},
      {"[" + nested(max_json_depth, "[", "", "]") + ",1]", false},
      {nested(100'000, R"([{"a":)", "null", "}]"), false},
      {nested(200'000, "[", "", "]"), false},
  };
  for (const auto& c : cases) {
    // The braces deduce a single function pointer type, so both parsers need the same signature.
    for (const auto parse : {parse_strict, parse_lenient}) {
      const auto doc = parse(c.text);
      ASSERT_EQ(doc.has_value(), c.reads) << c.text.size() << " bytes";
      if (!doc) {
        EXPECT_EQ(doc.error(), too_deep);
        continue;
      }
      // Copying and writing recurse once per level: at the limit both must still work.
      const Json copy = *doc;
      // The readable rows have no spaces and one member per object, so they are already in the
      // writer's form and must come back byte for byte.
      EXPECT_EQ(write_sorted_compact(copy), c.text);
    }
  }
  // A syntax error found before the limit is reported as such.
  const std::string broken_early = "[}" + nested(max_json_depth + 1, "[", "", "]");
  EXPECT_EQ(parse_strict(broken_early).error(), parse_lenient(broken_early).error());
  EXPECT_NE(parse_strict(broken_early).error(), too_deep);
}

TEST(StrictJson, ATypeMismatchNeverQuotesTheStringThatCameInstead) {
  const auto doc = parse_strict(R"({"exp":"secret-token","list":"secret-token","record":"secret-token"})");
  ASSERT_TRUE(doc);
  const ObjectReader reader(*doc, "SessionResp");
  // Each error gives the member's name, the kind found and the kind wanted, but not the text
  // itself. In the last row the wanted kind is the name handed to ObjectReader.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { (void)reader.required("exp", read_u64); },
       "exp: invalid type: a string, expected an unsigned 64-bit integer"},
      {[&] { (void)reader.required("exp", read_i32); },
       "exp: invalid type: a string, expected a signed 32-bit integer"},
      {[&] { (void)reader.required("exp", read_bool); }, "exp: invalid type: a string, expected a boolean"},
      {[&] { (void)reader.required("list", [](const Json& v) { return read_list(v, read_string); }); },
       "list: invalid type: a string, expected a list"},
      {[&] { (void)reader.required("record", [](const Json& v) { return ObjectReader(v, "Tex").has("url"); }); },
       "record: invalid type: a string, expected Tex"},
  };
  for (const auto& [read, error] : cases) {
    try {
      read();
      // Reached only when nothing was thrown; without it a read that wrongly succeeds would go
      // unnoticed.
      ADD_FAILURE() << error << " read";
    } catch (const JsonReadError& e) {
      EXPECT_EQ(std::string(e.what()), error);
    }
  }
}

TEST(StrictJson, IntegersAreReadInRangeAndKind) {
  struct Case {
    const char* text;
    std::function<void(const Json&)> read;
    const char* error;  // nullptr: reads
  };
  // The first row is the largest 64-bit value, 2^64 - 1. One more is parsed as floating point, so
  // it fails as a wrong type and not as a value out of range. 1.0 and 1e3 are refused too, though
  // whole, since the form written decides the kind. For read_i32 the rows sit at the lowest value
  // and one past the highest.
  const Case cases[] = {
      {"18446744073709551615", [](const Json& v) { (void)read_u64(v); }, nullptr},
      {"18446744073709551616", [](const Json& v) { (void)read_u64(v); },
       "invalid type: floating point `1.8446744073709552e+19`, expected an unsigned 64-bit integer"},
      {"-1", [](const Json& v) { (void)read_u64(v); }, "invalid value: integer `-1`, expected an unsigned 64-bit integer"},
      {"1.0", [](const Json& v) { (void)read_u64(v); }, "invalid type: floating point `1.0`, expected an unsigned 64-bit integer"},
      {"1e3", [](const Json& v) { (void)read_u64(v); }, "invalid type: floating point `1000.0`, expected an unsigned 64-bit integer"},
      {"\"7\"", [](const Json& v) { (void)read_u64(v); }, "invalid type: a string, expected an unsigned 64-bit integer"},
      {"4294967296", [](const Json& v) { (void)read_u32(v); }, "invalid value: integer `4294967296`, expected an unsigned 32-bit integer"},
      {"-2147483648", [](const Json& v) { (void)read_i32(v); }, nullptr},
      {"2147483648", [](const Json& v) { (void)read_i32(v); }, "invalid value: integer `2147483648`, expected a signed 32-bit integer"},
      {"65536", [](const Json& v) { (void)read_u16(v); }, "invalid value: integer `65536`, expected an unsigned 16-bit integer"},
      {"1", [](const Json& v) { (void)read_bool(v); }, "invalid type: integer `1`, expected a boolean"},
      {"null", [](const Json& v) { (void)read_string(v); }, "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto doc = parse_strict(c.text);
    ASSERT_TRUE(doc) << c.text;
    if (c.error == nullptr) {
      EXPECT_NO_THROW(c.read(*doc)) << c.text;
    } else {
      try {
        c.read(*doc);
        ADD_FAILURE() << c.text << " read";
      } catch (const JsonReadError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
      }
    }
  }
}

struct Doc {
  std::string id;
  std::optional<std::string> note;
  bool flag;
};

// Braces evaluate from left to right, so a bad id is reported before a bad note or flag. For note,
// null and absence both give an empty optional; for flag, only absence gives true, and null is an
// error.
Doc read_doc(const Json& v) {
  ObjectReader r(v, "a document");
  return {r.required("id", read_string), r.optional("note", read_string), r.defaulted("flag", read_bool, true)};
}

TEST(StrictJson, AbsentNullAndDefaultAreToldApart) {
  auto read = [](const char* text) { return read_document(text, [](const Json& v) { return read_list(v, read_doc); }); };

  // The unknown member extra is ignored, not refused.
  auto ok = read(R"([{"id":"a"},{"id":"b","note":null,"flag":false,"extra":1},{"id":"c","note":"n"}])");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_FALSE((*ok)[0].note.has_value());
  EXPECT_TRUE((*ok)[0].flag);
  EXPECT_FALSE((*ok)[1].note.has_value());
  EXPECT_FALSE((*ok)[1].flag);
  EXPECT_EQ((*ok)[2].note, "n");

  // Positions count from 0, so the second element is [1]. A missing member is reported against its
  // object, a member of the wrong type under its own name.
  EXPECT_EQ(read(R"([{"id":"a"},{"note":"x"}])").error(), "[1]: missing field `id`");
  EXPECT_EQ(read(R"([{"id":"a","flag":null}])").error(), "[0].flag: invalid type: null, expected a boolean");
  EXPECT_EQ(read(R"([3])").error(), "[0]: invalid type: integer `3`, expected a document");
}

TEST(JsonWriting, FormsAreExact) {
  // Members keep the order they were added in, so zeta stays ahead of alpha in both forms.
  OrderedJson record;
  record["zeta"] = 1;
  record["alpha"] = OrderedJson::array();
  record["mid"] = {{"b", nullptr}, {"a", "é"}};
  EXPECT_EQ(write_compact(record), R"({"zeta":1,"alpha":[],"mid":{"b":null,"a":"é"}})");
  EXPECT_EQ(write_pretty(record), "{\n  \"zeta\": 1,\n  \"alpha\": [],\n  \"mid\": {\n    \"b\": null,\n    \"a\": \"é\"\n  }\n}");
  // The literal is split because b is a hex digit and would otherwise be taken into the \xff
  // escape. The invalid byte becomes U+FFFD, three bytes long.
  EXPECT_EQ(utf8_lossy("a\xff" "b"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace orvane::common
