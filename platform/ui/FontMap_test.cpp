#include "platform/ui/FontMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/bundle/Bundle.h"

namespace platform::ui {
namespace {

TEST(FontMapTest, ReadsFacesSystemAndFallbackFamilies) {
  const auto map = parseFontMap(R"({"faces": {
      "A-Bold": {"file": "a-bold.otf", "family": "A", "weight": 700},
      "A-Regular": {"files": ["a.otf", "a-italic.otf"], "family": "A"}},
    "system": {"family": "S"},
    "fallback": [{"file": "cjk.ttc", "family": "CJK"},
                 {"file": "emoji.ttf", "family": "Emoji", "emoji": true}]})");
  ASSERT_TRUE(map.ok()) << map.error();
  EXPECT_EQ(map->faces.at("A-Bold").family, "A");
  EXPECT_EQ(map->faces.at("A-Bold").weight, 700);
  EXPECT_EQ(map->faces.at("A-Regular").weight, 400);
  EXPECT_EQ(map->systemFamily, "S");
  EXPECT_EQ(map->fallbackFamilies, (std::vector<std::string>{"CJK", "Emoji"}));
  EXPECT_EQ(map->emojiFamily, "Emoji");
  EXPECT_EQ(map->files, (std::vector<std::string>{"a-bold.otf", "a.otf", "a-italic.otf", "cjk.ttc",
                                                  "emoji.ttf"}));
}

TEST(FontMapTest, ThePackagedMapReads) {
  std::ifstream in(Bundle::resourcesDirectory() / "Fonts" / "fonts.json");
  std::ostringstream text;
  text << in.rdbuf();
  const auto map = parseFontMap(text.str());
  ASSERT_TRUE(map.ok()) << map.error();
  EXPECT_EQ(map->faces.count("Roobert-SemiBold"), 1u);
  EXPECT_FALSE(map->fallbackFamilies.empty());
}

TEST(FontMapTest, RefusesMalformedMapsSayingWhy) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{not json", "malformed JSON"},
      {"[]", "malformed font map"},
      {R"({"faces": []})", "malformed font map"},
      {R"({"faces": {"X": {"file": "x.otf"}}})", "entry X"},
      {R"({"faces": {"X": {"family": "X"}}})", "entry X"},
      {R"({"faces": {"X": {"files": [], "family": "X"}}})", "entry X"},
      {R"({"faces": {"X": {"files": ["x.otf", 3], "family": "X"}}})", "entry X"},
      {R"({"faces": {"X": {"file": "../x.otf", "family": "X"}}})", "entry X"},
      {R"({"faces": {"X": {"file": "..", "family": "X"}}})", "entry X"},
      {R"({"faces": {"X": {"file": "", "family": "X"}}})", "entry X"},
      {R"({"faces": {"X": {"files": ["", "x.otf"], "family": "X"}}})", "entry X"},
      {R"({"faces": {"X": {"files": ["a/b.otf", "x.otf"], "family": "X"}}})", "entry X"},
      {R"({"faces": {"X": {"file": "x.otf", "family": "X", "weight": 0}}})", "entry X"},
      {R"({"faces": {"X": {"file": "x.otf", "family": "X", "weight": 4000000000}}})", "entry X"},
      {R"({"faces": {"X": {"file": "x.otf", "family": "X", "weight": 1.5}}})", "entry X"},
      {R"({"faces": {}, "fallback": [{"family": "F"}]})", "fallback entry"},
      {R"({"faces": {}, "fallback": [{"file": "f.ttf", "family": "F", "emoji": 1}]})",
       "fallback entry"},
      {R"({"faces": {}, "fallback": [{"file": "e.ttf", "family": "E", "emoji": true},
                                     {"file": "f.ttf", "family": "F", "emoji": true}]})",
       "more than one emoji"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto map = parseFontMap(c.text);
    ASSERT_FALSE(map.ok());
    EXPECT_NE(map.error().find(c.error), std::string::npos) << map.error();
  }
}

}  // namespace
}  // namespace platform::ui
