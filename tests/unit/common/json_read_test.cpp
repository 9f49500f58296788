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
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += "\"k" + std::to_string(i) + "\":{\"a\":1,\"b\":[{\"a\":2}]},";
    return text + extra + "}";
  };
  for (const int members : {3, 15, 16, 17, 400}) {
    EXPECT_TRUE(parse_strict(object(members, R"("last":0)"))) << members;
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
  EXPECT_EQ(write_sorted_compact(*doc), R"({"a":2,"b":3})");
}

TEST(StrictJson, IntegersAreReadInRangeAndKind) {
  struct Case {
    const char* text;
    std::function<void(const Json&)> read;
    const char* error;  // nullptr: reads
  };
  const Case cases[] = {
      {"18446744073709551615", [](const Json& v) { (void)read_u64(v); }, nullptr},
      {"18446744073709551616", [](const Json& v) { (void)read_u64(v); },
       "invalid type: floating point `1.8446744073709552e+19`, expected an unsigned 64-bit integer"},
      {"-1", [](const Json& v) { (void)read_u64(v); }, "invalid value: integer `-1`, expected an unsigned 64-bit integer"},
      {"1.0", [](const Json& v) { (void)read_u64(v); }, "invalid type: floating point `1.0`, expected an unsigned 64-bit integer"},
      {"1e3", [](const Json& v) { (void)read_u64(v); }, "invalid type: floating point `1000.0`, expected an unsigned 64-bit integer"},
      {"\"7\"", [](const Json& v) { (void)read_u64(v); }, "invalid type: string \"7\", expected an unsigned 64-bit integer"},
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

Doc read_doc(const Json& v) {
  ObjectReader r(v, "a document");
  return {r.required("id", read_string), r.optional("note", read_string), r.defaulted("flag", read_bool, true)};
}

TEST(StrictJson, AbsentNullAndDefaultAreToldApart) {
  auto read = [](const char* text) { return read_document(text, [](const Json& v) { return read_list(v, read_doc); }); };

  auto ok = read(R"([{"id":"a"},{"id":"b","note":null,"flag":false,"extra":1},{"id":"c","note":"n"}])");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_FALSE((*ok)[0].note.has_value());
  EXPECT_TRUE((*ok)[0].flag);
  EXPECT_FALSE((*ok)[1].note.has_value());
  EXPECT_FALSE((*ok)[1].flag);
  EXPECT_EQ((*ok)[2].note, "n");

  EXPECT_EQ(read(R"([{"id":"a"},{"note":"x"}])").error(), "[1]: missing field `id`");
  EXPECT_EQ(read(R"([{"id":"a","flag":null}])").error(), "[0].flag: invalid type: null, expected a boolean");
  EXPECT_EQ(read(R"([3])").error(), "[0]: invalid type: integer `3`, expected a document");
}

TEST(JsonWriting, FormsAreExact) {
  OrderedJson record;
  record["zeta"] = 1;
  record["alpha"] = OrderedJson::array();
  record["mid"] = {{"b", nullptr}, {"a", "é"}};
  EXPECT_EQ(write_compact(record), R"({"zeta":1,"alpha":[],"mid":{"b":null,"a":"é"}})");
  EXPECT_EQ(write_pretty(record), "{\n  \"zeta\": 1,\n  \"alpha\": [],\n  \"mid\": {\n    \"b\": null,\n    \"a\": \"é\"\n  }\n}");
  EXPECT_EQ(utf8_lossy("a\xff" "b"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace orvane::common
