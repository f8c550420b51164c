#include "platform/foundation/JsonValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/foundation/Json.h"

namespace platform::json {
namespace {

TEST(JsonValue, WritesTextsEscapedAsUtf8) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},  // DEL is not a control to JSON
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x95",
       "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x95\""},
      // Ill-formed UTF-8: each maximal bad part becomes one U+FFFD, the rest is kept.
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},  // overlong: neither byte starts one
      {"\xE2\x82"
       "x",
       "\"\xEF\xBF\xBDx\""},             // cut short by another character
      {"\xE2\x82", "\"\xEF\xBF\xBD\""},  // cut short by the end
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // an encoded surrogate
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(Json(c.text).dump(), c.written);
    // Keys are written the same way.
    EXPECT_EQ(Json::object({{c.text, 1}}).dump(), "{" + c.written + ":1}");
  }
}

TEST(JsonValue, WritesNumbersInTheFewestDigitsThatReadBack) {
  const struct {
    Json value;
    std::string written;
  } cases[] = {
      {0, "0"},
      {-7, "-7"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-2.0, "-2.0"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {115.3333, "115.3333"},
      {737000000.25, "737000000.25"},
      {1.0 / 3, "0.3333333333333333"},
      {1e14, "100000000000000.0"},
      {123456789012345.0, "123456789012345.0"},
      {1e15, "1e+15"},
      {1.5e16, "1.5e+16"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "1e-05"},
      {1.25e-7, "1.25e-07"},
      {1e100, "1e+100"},
      {-1.7976931348623157e308, "-1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
      {true, "true"},
      {false, "false"},
      {nullptr, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(c.value.dump(), c.written);
    if (c.value.is_number_float() && std::isfinite(c.value.get<double>())) {
      const auto reread = parse(c.written);
      ASSERT_TRUE(reread.ok()) << reread.error();
      EXPECT_EQ(reread->get<double>(), c.value.get<double>());
    }
  }
}

TEST(JsonValue, WritesNestingCompactOrIndentedInInsertionOrder) {
  Json document = Json::object();
  document["zeta"] = 1;
  document["alpha"] = Json::array({true, nullptr, "x"});
  document["empty"] = {{"list", Json::array()}, {"map", Json::object()}};
  document["zeta"] = 2;  // replacing a member keeps its place
  const struct {
    int indent;
    std::string written;
  } cases[] = {
      {-1, R"({"zeta":2,"alpha":[true,null,"x"],"empty":{"list":[],"map":{}}})"},
      {0,
       "{\n\"zeta\": 2,\n\"alpha\": [\ntrue,\nnull,\n\"x\"\n],\n\"empty\": {\n\"list\": [],\n"
       "\"map\": {}\n}\n}"},
      {2,
       "{\n  \"zeta\": 2,\n  \"alpha\": [\n    true,\n    null,\n    \"x\"\n  ],\n"
       "  \"empty\": {\n    \"list\": [],\n    \"map\": {}\n  }\n}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indent);
    EXPECT_EQ(document.dump(c.indent), c.written);
    EXPECT_EQ(Json::parse(c.written), document);
  }
  EXPECT_EQ(Json::array().dump(2), "[]");
  EXPECT_EQ(Json(Json::Array{Json::array({Json::array()})}).dump(), "[[[]]]");
}

TEST(JsonValue, ListsOfPairsAreObjectsAndOtherListsArrays) {
  const struct {
    Json value;
    std::string written;
  } cases[] = {
      {{{"a", 1}, {"b", "two"}}, R"({"a":1,"b":"two"})"},
      {{1, "a"}, R"([1,"a"])"},
      {{{"a", 1}, {2, 3}}, R"([["a",1],[2,3]])"},
      {Json::array({{"a", 1}}), R"([["a",1]])"},
      {Json::object({{"a", 1}, {"a", 2}}), R"({"a":2})"},
      {std::vector<std::string>{"x", "y"}, R"(["x","y"])"},
      {std::optional<int>(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.dump(), c.written);
}

TEST(JsonValue, ReadsAndEditsLikeADocument) {
  Json value;
  EXPECT_TRUE(value.is_null() && value.empty() && value.size() == 0);
  value["a"]["b"] = 1;  // null becomes an object on a write
  EXPECT_EQ(value.dump(), R"({"a":{"b":1}})");
  const Json& constant = value;
  EXPECT_TRUE(constant["missing"].is_null());  // a read adds nothing
  EXPECT_FALSE(constant.contains("missing"));
  EXPECT_EQ(constant.find("missing"), constant.end());
  EXPECT_EQ(constant.find("a").key(), "a");
  EXPECT_THROW(static_cast<void>(constant.at("missing")), std::out_of_range);
  EXPECT_THROW(static_cast<void>(constant["a"].get<std::string>()), std::logic_error);
  EXPECT_EQ(value.erase("a"), 1u);
  EXPECT_EQ(value.erase("a"), 0u);

  Json list;
  list.push_back(1);
  list[3] = "d";  // grows with nulls
  EXPECT_EQ(list.dump(), R"([1,null,null,"d"])");
  EXPECT_THROW(static_cast<void>(static_cast<const Json&>(list)[4]), std::out_of_range);
  EXPECT_THROW(Json("text").push_back(1), std::logic_error);

  // Numbers compare by value across kinds; members compare in order.
  EXPECT_EQ(Json(1), Json(1.0));
  EXPECT_EQ(Json(1u), Json(int64_t{1}));
  EXPECT_NE(Json(-1), Json(std::numeric_limits<uint64_t>::max()));
  EXPECT_NE(Json(1), Json(true));
  EXPECT_NE(Json::parse(R"({"a":1,"b":2})"), Json::parse(R"({"b":2,"a":1})"));
  EXPECT_THROW(Json::parse("[1,"), std::invalid_argument);

  // Assigning a member to its own container keeps the member.
  Json nested = Json::array({Json::array({1, 2})});
  nested = std::move(nested[0]);
  EXPECT_EQ(nested.dump(), "[1,2]");
}

// Objects past a few members find them by an index of names: every way of adding, removing,
// copying and reading members must agree with the members in order.
TEST(JsonValue, LargeObjectsFindEveryMemberHoweverTheyWereMade) {
  for (const size_t count : {size_t{3}, size_t{9}, size_t{17}, size_t{1000}}) {
    SCOPED_TRACE(count);
    Json built;
    for (size_t i = 0; i < count; ++i) built["k" + std::to_string(i)] = static_cast<int64_t>(i);
    Json::Object list;
    for (size_t i = 0; i < count; ++i) list.emplace_back("k" + std::to_string(i), Json(i));
    const Json fromList(std::move(list));
    const Json parsed = *parse(built.dump());
    const Json copied = built;  // NOLINT(performance-unnecessary-copy-initialization)
    for (const Json* value :
         std::initializer_list<const Json*>{&built, &fromList, &parsed, &copied}) {
      EXPECT_EQ(value->size(), count);
      for (size_t i = 0; i < count; i += std::max<size_t>(1, count / 50)) {
        const std::string key = "k" + std::to_string(i);
        ASSERT_TRUE(value->contains(key)) << key;
        EXPECT_EQ((*value)[key].get<int64_t>(), static_cast<int64_t>(i));
        EXPECT_EQ(value->find(key).key(), key);
      }
      EXPECT_FALSE(value->contains("k" + std::to_string(count)));
      EXPECT_EQ(value->find("absent"), value->end());
    }
    // Writing an existing member replaces it in place; a new one goes at the end.
    built["k0"] = "zero";
    built["new"] = true;
    EXPECT_EQ(built.size(), count + 1);
    EXPECT_EQ(built.items().front().second, Json("zero"));
    EXPECT_EQ(built.items().back().first, "new");
    // Removing one keeps the others found, in order.
    EXPECT_EQ(built.erase("k1"), 1u);
    EXPECT_FALSE(built.contains("k1"));
    EXPECT_TRUE(built.contains("new"));
    if (count > 2) {
      EXPECT_EQ(built["k2"].get<int64_t>(), 2);
    }
    EXPECT_EQ(built.dump().find("\"k1\""), std::string::npos);
  }
}

TEST(JsonValue, ANameWrittenTwiceIsFoundAtItsFirstMember) {
  // Lists of pairs keep both; reading finds the first, as a search from the front does.
  Json::Object list;
  for (int i = 0; i < 20; ++i) list.emplace_back(i == 15 ? "k3" : "k" + std::to_string(i), Json(i));
  const Json twice(std::move(list));
  EXPECT_EQ(twice.size(), 20u);
  EXPECT_EQ(twice["k3"].get<int>(), 3);
  // Parsed text keeps the later value, or refuses it where asked.
  std::string text = "{";
  for (int i = 0; i < 40; ++i)
    text += "\"k" + std::to_string(i % 30) + "\":" + std::to_string(i) + ",";
  text.back() = '}';
  const auto later = parse(text);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->size(), 30u);
  EXPECT_EQ((*later)["k5"].get<int>(), 35);
  EXPECT_EQ(later->items()[5].first, "k5") << "the member keeps its place";
  const auto refused = parse(text, {.rejectDuplicateKeys = true});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("the key \"k0\" is written twice"), std::string::npos)
      << refused.error();
}

TEST(JsonValue, DeepNestingIsCopiedComparedWrittenAndDestroyedWithoutRecursion) {
  // Far deeper than parse() allows, built in code: every walk must use its own stack.
  constexpr int kDepth = 100000;
  for (const bool objects : {false, true}) {
    SCOPED_TRACE(objects ? "objects" : "arrays");
    Json deep = 1;
    for (int i = 0; i < kDepth; ++i) {
      Json outer = objects ? Json::object() : Json::array();
      if (objects) {
        outer["k"] = std::move(deep);
      } else {
        outer.push_back(std::move(deep));
      }
      deep = std::move(outer);
    }
    Json copy = deep;
    EXPECT_EQ(copy, deep);
    const std::string written = copy.dump();
    EXPECT_EQ(written.size(), static_cast<size_t>(kDepth) * (objects ? 6 : 2) + 1);
    EXPECT_EQ(written.substr(0, objects ? 10 : 4), objects ? R"({"k":{"k":)" : "[[[[");
    // A difference at the bottom is found.
    Json* bottom = &copy;
    for (int i = 0; i < kDepth; ++i) bottom = objects ? &(*bottom)["k"] : &(*bottom)[0];
    *bottom = 2;
    EXPECT_NE(copy, deep);
  }
}

}  // namespace
}  // namespace platform::json
