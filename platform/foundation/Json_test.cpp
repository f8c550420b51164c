#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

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

  EXPECT_FALSE(decodeArray<Sample>(toBytes(good), decodeSample).ok());
  EXPECT_FALSE(decodeArray<Sample>(toBytes(""), decodeSample).ok());
}

TEST(Json, DeeplyNestedInputIsAnErrorOrAValueNeverACrash) {
  std::string deep(100000, '[');
  EXPECT_FALSE(parse(deep).ok());
  auto decoded = decodeArray<Sample>(std::vector<uint8_t>(deep.begin(), deep.end()), decodeSample);
  EXPECT_FALSE(decoded.ok());
}

}  // namespace
}  // namespace platform::json
