#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace platform::json {
namespace {

struct Sample {
  std::string name;
  int64_t count;
  double ratio;
  bool flag;
  Date when;
  std::optional<std::string> note;
  bool operator==(const Sample&) const = default;
};

Expected<Sample> decodeSample(const Json& value) {
  ObjectReader r(value, "Sample");
  Sample s{r.string("name"),  r.integer("count"), r.number("ratio"),
           r.boolean("flag"), r.date("when"),     r.optionalString("note")};
  return r.finish(std::move(s));
}

Expected<Sample> decodeText(const std::string& text) {
  auto parsed = parse(text);
  if (!parsed) return Error{parsed.error()};
  return decodeSample(*parsed);
}

TEST(Json, DecodesARecordWithExactTypes) {
  auto s = decodeText(R"({"name":"a","count":3,"ratio":2,"flag":true,"when":0,"note":null})");
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(*s, (Sample{"a", 3, 2.0, true, Date{0}, std::nullopt}));
  // A date of 0 is the reference instant, 2001-01-01, not 1970.
  EXPECT_EQ(toISO8601(s->when), "2001-01-01T00:00:00Z");

  auto withNote = decodeText(
      R"({"name":"b","count":1.0,"ratio":0.5,"flag":false,"when":737000000.25,"note":"x","extra":1})");
  ASSERT_TRUE(withNote.ok()) << withNote.error();
  EXPECT_EQ(withNote->count, 1);  // an integral number is an integer
  EXPECT_EQ(withNote->note, "x");
  EXPECT_DOUBLE_EQ(withNote->when.secondsSinceReferenceDate, 737000000.25);
}

TEST(Json, RejectsWrongTypesAndMissingMembers) {
  const std::string base = R"("name":"a","ratio":1,"flag":true,"when":0)";
  struct Case {
    std::string text;
    std::string errorPart;
  } cases[] = {
      {"{" + base + "}", "Sample.count: missing"},
      {"{" + base + R"(,"count":null})", "Sample.count: null"},
      {"{" + base + R"(,"count":"3"})", "expected an integer, found string"},
      {"{" + base + R"(,"count":true})", "found bool"},
      {"{" + base + R"(,"count":1.5})", "expected an integer"},
      {"{" + base + R"(,"count":9223372036854775808})", "does not fit 64 bits"},
      {"{" + base + R"(,"count":1e19})", "expected an integer"},
      {R"({"name":1,"count":1,"ratio":1,"flag":true,"when":0})", "Sample.name: expected a string"},
      {R"({"name":"a","count":1,"ratio":true,"flag":true,"when":0})", "expected a number"},
      {R"({"name":"a","count":1,"ratio":1,"flag":1,"when":0})", "expected a bool"},
      {R"({"name":"a","count":1,"ratio":1,"flag":true,"when":"2024-05-10T21:00:00Z"})",
       "expected a date as a number"},
      {R"({"name":"a","count":1,"ratio":1,"flag":true,"when":0,"note":5})", "Sample.note"},
      {"[]", "expected an object, found array"},
      {"{", "malformed JSON"},
      {"\"\xff\"", "malformed JSON"},
      {"{} {}", "malformed JSON"},
      // Regression: text after a NUL byte was ignored.
      {std::string("[]\0]", 4), "NUL byte"},
      {std::string("\"\"\0\xE9", 4), "NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto s = decodeText(c.text);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find(c.errorPart), std::string::npos) << s.error();
  }
  EXPECT_TRUE(decodeText("{" + base + R"(,"count":9223372036854775807})").ok());
  EXPECT_TRUE(decodeText("{" + base + R"(,"count":-9223372036854775808})").ok());
}

TEST(Json, ArraysDecodeWholeOrNotAtAll) {
  const std::string good = R"({"name":"a","count":1,"ratio":1,"flag":true,"when":10})";
  const std::string bad = R"({"name":"a","count":1,"ratio":1,"flag":true,"when":"10"})";
  auto toBytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };

  auto all = decodeArray<Sample>(toBytes("[" + good + "," + good + "]"), decodeSample);
  ASSERT_TRUE(all.ok()) << all.error();
  EXPECT_EQ(all->size(), 2u);

  auto empty = decodeArray<Sample>(toBytes("[]"), decodeSample);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  auto oneBad = decodeArray<Sample>(toBytes("[" + good + "," + bad + "]"), decodeSample);
  ASSERT_FALSE(oneBad.ok());
  EXPECT_NE(oneBad.error().find("element 1"), std::string::npos) << oneBad.error();

  // Elements are decoded as they are read, yet a text that is not JSON fails as such before any
  // element, and the first element to fail names itself.
  const struct {
    std::string text;
    std::string errorPart;
  } failures[] = {
      {good, "expected an array, found object"},
      {"", "malformed JSON"},
      {"[" + bad + "," + good + ",]", "malformed JSON at line 1"},
      {"[" + good + "," + bad + "," + bad + "]", "element 1: "},
      {"\xEF\xBB\xBF[" + bad + "]", "element 0: "},
      {"[[" + good + "]]", "element 0: Sample: expected an object, found array"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.text);
    const auto decoded = decodeArray<Sample>(toBytes(f.text), decodeSample);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find(f.errorPart), std::string::npos) << decoded.error();
  }
  // Each element of the text's own array is handed out once, in order, and not kept.
  std::vector<std::string> handed;
  const auto parsed =
      parseHandingElements(R"([1, [2, 3], {"a": [4]}, "five"])",
                           [&](Json&& element) { handed.push_back(element.dump()); });
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->dump(), "[]");
  EXPECT_EQ(handed, (std::vector<std::string>{"1", "[2,3]", R"({"a":[4]})", R"("five")"}));
}

TEST(Json, NestingIsLimitedSoNoWalkOfTheValueCanExhaustTheStack) {
  // Closed nesting is the dangerous kind: copying, comparing or printing the value recurses.
  auto nested = [](int depth, char open) {
    const std::string opening = open == '{' ? "{\"k\":" : "[";
    std::string text;
    for (int i = 0; i < depth; ++i) text += opening;
    text += open == '{' ? "1" : "";
    text += std::string(static_cast<size_t>(depth), open == '{' ? '}' : ']');
    return text;
  };
  EXPECT_TRUE(parse(nested(512, '[')).ok());
  EXPECT_TRUE(parse(nested(512, '{')).ok());
  for (const std::string& text :
       {nested(513, '['), nested(513, '{'), nested(300000, '['), std::string(100000, '[')}) {
    const auto parsed = parse(text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error().find("nested deeper than 512 levels"), std::string::npos)
        << parsed.error();
  }
  const auto limited = parse(nested(5, '['), {.maxDepth = 4});
  ASSERT_FALSE(limited.ok());
  EXPECT_NE(limited.error().find("at line 1, column 5: nested deeper than 4"), std::string::npos)
      << limited.error();
  const std::string deep = nested(100000, '[');
  EXPECT_FALSE(
      decodeArray<Sample>(std::vector<uint8_t>(deep.begin(), deep.end()), decodeSample).ok());
}

TEST(Json, ReadsValuesAsTheStrictGrammarSays) {
  const auto value = parse(
      "\xEF\xBB\xBF {\"u\": 18446744073709551615, \"i\": -9223372036854775808, \"big\": "
      "18446744073709551616, \"f\": -0.5e-2, \"tiny\": 1e-400, \"s\": \"a\\\"\\\\\\/\\b\\f\\n\\r\\t"
      "\\u00e9\\ud83c\\udf15\xE2\x82\xAC\", \"l\": [true, false, null], \"o\": {}}\r\n");
  ASSERT_TRUE(value.ok()) << value.error();
  EXPECT_TRUE((*value)["u"].is_number_unsigned());
  EXPECT_EQ((*value)["u"].get<uint64_t>(), 18446744073709551615u);
  EXPECT_TRUE((*value)["i"].is_number_integer() && !(*value)["i"].is_number_unsigned());
  EXPECT_EQ((*value)["i"].get<int64_t>(), INT64_MIN);
  EXPECT_TRUE((*value)["big"].is_number_float());
  EXPECT_DOUBLE_EQ((*value)["big"].get<double>(), 18446744073709551616.0);
  EXPECT_DOUBLE_EQ((*value)["f"].get<double>(), -0.005);
  EXPECT_EQ((*value)["tiny"].get<double>(), 0.0);
  EXPECT_EQ((*value)["s"].get<std::string>(),
            "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x8C\x95\xE2\x82\xAC");
  EXPECT_EQ((*value)["l"], Json::parse("[true,false,null]"));
  // Members keep the order they were written in.
  EXPECT_EQ(value->begin().key(), "u");
  EXPECT_EQ((--value->end()).key(), "o");
}

TEST(Json, MalformedTextSaysWhatAndWhere) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "line 1, column 1: unexpected end of text where a value was expected"},
      {"  \n ", "line 2, column 2: unexpected end of text"},
      {"[1,]", "line 1, column 4: unexpected ']' where a value was expected"},
      {"[1 2]", "column 4: unexpected '2' where ',' or ']' was expected"},
      {"{\"a\" 1}", "column 6: unexpected '1' where ':' was expected"},
      {"{\"a\":1,}", "column 8: unexpected '}' where a key in quotes was expected"},
      {"{'a':1}", "column 2: unexpected ''' where a key in quotes was expected"},
      {"\n\n  tru", "line 3, column 3: unexpected 't' where a value was expected"},
      {"01", "column 2: unexpected '1' after the value"},
      {"1.", "unexpected end of text where a digit was expected"},
      {"-", "where a digit was expected"},
      {".5", "unexpected '.' where a value was expected"},
      {"+1", "unexpected '+'"},
      {"1e+", "where a digit was expected"},
      {"\"a\nb\"", "column 3: control character U+000A inside a string"},
      {"\"abc", "unexpected end of text inside a string"},
      {"\"\\x\"", "column 3: unexpected 'x' after '\\' in a string"},
      {"\"\\u12g4\"", "where a hex digit of a \\u escape was expected"},
      {"\"\\ud800\"", "a high surrogate \\u escape without a low one after it"},
      {"\"\\ud800\\u0041\"", "a high surrogate \\u escape without a low one after it"},
      {"\"\\udc00\"", "a low surrogate \\u escape without a high one"},
      {"\"\xC0\x80\"", "column 2: invalid UTF-8"},  // overlong
      {"\"\xED\xA0\x80\"", "invalid UTF-8"},        // an encoded surrogate
      {"\"\xF4\x90\x80\x80\"", "invalid UTF-8"},    // beyond U+10FFFF
      {"\"\xE2\x82\"", "invalid UTF-8"},            // cut short
      {"[\xE2\x82\xAC]", "unexpected byte 0xE2 where a value was expected"},
      {std::string("[1]\0", 4), "column 4: NUL byte"},
      {"1e400", "number too large for a double: 1e400"},
      {"[-123456789e999]", "column 2: number too large for a double: -123456789e999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().rfind("malformed JSON at ", 0), 0u) << parsed.error();
    EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
  }
}

TEST(Json, DuplicateKeysTakeTheLaterValueOrAreRefused) {
  const std::string text = R"({"a":1,"b":2,"a":3})";
  const auto lenient = parse(text);
  ASSERT_TRUE(lenient.ok()) << lenient.error();
  EXPECT_EQ(lenient->dump(), R"({"a":3,"b":2})");
  const auto strict = parse(text, {.rejectDuplicateKeys = true});
  ASSERT_FALSE(strict.ok());
  EXPECT_NE(strict.error().find(R"(column 14: the key "a" is written twice in one object)"),
            std::string::npos)
      << strict.error();
  // The same key in different objects is no duplicate.
  EXPECT_TRUE(parse(R"({"a":{"a":1},"b":{"a":2}})", {.rejectDuplicateKeys = true}).ok());
  // A key with a line break or a quote is named as written, so the error stays one line.
  const auto escaped = parse(R"({"a\n\"b":1,"a\n\"b":2})", {.rejectDuplicateKeys = true});
  ASSERT_FALSE(escaped.ok());
  EXPECT_NE(escaped.error().find(R"(the key "a\n\"b" is written twice)"), std::string::npos)
      << escaped.error();
  EXPECT_EQ(escaped.error().find('\n'), std::string::npos) << escaped.error();

  // Large objects are checked another way: a duplicate of an early key far down, of a key just
  // past the point where the checking changes, and in both directions of that point.
  for (const int members : {15, 16, 17, 40}) {
    for (const int repeated : {0, 14, 15, members - 1}) {
      if (repeated >= members) continue;
      std::string big = "{";
      for (int i = 0; i < members; ++i)
        big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
      big += "\"k" + std::to_string(repeated) + "\":-1}";
      SCOPED_TRACE(std::to_string(members) + " members, k" + std::to_string(repeated) + " again");
      const auto later = parse(big);
      ASSERT_TRUE(later.ok()) << later.error();
      EXPECT_EQ(later->size(), static_cast<size_t>(members));
      EXPECT_EQ((*later)["k" + std::to_string(repeated)], -1);
      const auto refused = parse(big, {.rejectDuplicateKeys = true});
      ASSERT_FALSE(refused.ok());
      EXPECT_NE(refused.error().find("is written twice"), std::string::npos) << refused.error();
    }
    std::string distinct = "{";
    for (int i = 0; i < members; ++i) distinct += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    EXPECT_TRUE(parse(distinct + "}", {.rejectDuplicateKeys = true}).ok()) << members;
  }
}

TEST(Json, OverflowingNumbersCanBeKeptForTypedReadsToRefuse) {
  const auto kept =
      parse(R"({"big":1e400,"small":-1E+999,"ok":2})", {.keepOverflowingNumbers = true});
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_EQ((*kept)["big"].get<double>(), std::numeric_limits<double>::infinity());
  EXPECT_EQ((*kept)["small"].get<double>(), -std::numeric_limits<double>::infinity());
  ObjectReader reader(*kept, "Record");
  EXPECT_EQ(reader.integer("ok"), 2);
  EXPECT_FALSE(reader.optionalNumber("big").has_value());
  EXPECT_EQ(reader.error(), "Record.big: number out of range");
  EXPECT_FALSE(asInteger((*kept)["small"]).ok());
  EXPECT_FALSE(asDate((*kept)["big"]).ok());
}

}  // namespace
}  // namespace platform::json
