#include "platform/foundation/TextCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

struct CaseCase {
  std::string input;
  std::string upper;
  std::string lower;
};

TEST(TextCaseTest, FullCaseMappingIndependentOfLocale) {
  const CaseCase cases[] = {
      {"", "", ""},
      {"Moon 12", "MOON 12", "moon 12"},
      {"ß", "SS", "ß"},
      {"ŉ", "ʼN", "ŉ"},                   // one character grows to two
      {"ﬁ", "FI", "ﬁ"},                   // ligature
      {"ÉCLIPSE", "ÉCLIPSE", "éclipse"},  // precomposed
      {"e\u0301", "E\u0301", "e\u0301"},  // combining mark kept
      {"İi", "İI", "i\u0307i"},           // root rules, not Turkish: i stays dotted
      {"ΣΑΣ", "ΣΑΣ", "σας"},              // final sigma in context
      {"Ά", "Ά", "ά"},                    // no Greek accent removal
      {"🌕 a", "🌕 A", "🌕 a"},
      {std::string("a\0B", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(uppercased(c.input), c.upper);
    EXPECT_EQ(lowercased(c.input), c.lower);
  }
}

TEST(TextCaseTest, GraphemeClustersAreUserPerceivedCharacters) {
  const struct {
    std::string input;
    std::vector<std::string> clusters;
  } cases[] = {
      {"", {}},
      {"abc", {"a", "b", "c"}},
      {"e\u0301t\u00e9", {"e\u0301", "t", "\u00e9"}},
      {"\r\n ", {"\r\n", " "}},
      {"🇫🇷🇩🇪", {"🇫🇷", "🇩🇪"}},                          // two flags
      {"👩\u200d👩\u200d👧!", {"👩\u200d👩\u200d👧", "!"}},  // ZWJ family
      {"👍🏽x", {"👍🏽", "x"}},                // skin-tone modifier
      {"각", {"각"}},                                  // Hangul syllable
      {"\u1100\u1161\u11a8", {"\u1100\u1161\u11a8"}},  // the same as jamo
      {" \u0301a", {" \u0301", "a"}},                  // mark on a space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(graphemeClusters(c.input), c.clusters);
    // The count, capped at each limit, and the first character split from the rest.
    for (size_t limit = 0; limit <= c.clusters.size() + 1; ++limit)
      EXPECT_EQ(graphemeClusterCount(c.input, limit), std::min(limit, c.clusters.size()));
    EXPECT_EQ(graphemeClusterCount(c.input), c.clusters.size());
    const auto [first, rest] = splitFirstGraphemeCluster(c.input);
    EXPECT_EQ(first, c.clusters.empty() ? "" : c.clusters.front());
    EXPECT_EQ(first + rest, c.input);
  }
}

TEST(TextCaseTest, TrimsUnicodeWhiteSpaceAndLineBreaksAtBothEndsOnly) {
  const struct {
    std::string input;
    std::string trimmed;
  } cases[] = {
      {"", ""},
      {" \t\n\r\v\f", ""},
      {" a b ", "a b"},
      {"\u00a0\u2003x\u3000", "x"},        // no-break, em and ideographic spaces
      {"\u0085\u2028x\u2029", "x"},        // next line, line and paragraph separators
      {"\u200bx\u200b", "\u200bx\u200b"},  // zero-width space is not white space
      {"x\n\ny", "x\n\ny"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(trimmingWhitespaceAndNewlines(c.input), c.trimmed);
  }
}

TEST(TextCaseTest, IllFormedUtf8IsReadWithReplacementCharacters) {
  const auto replacements = [](size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += "\uFFFD";
    return out;
  };
  const std::string kReplacement = replacements(1);
  const struct {
    std::string input;
    std::string lower;
    size_t clusterCount;
  } cases[] = {
      {"A\xff"
       "B",
       "a" + kReplacement + "b", 3},
      {"\xc3", kReplacement, 1},                            // truncated sequence
      {"\xe2\x82", kReplacement, 1},                        // truncated three-byte sequence
      {"\xc0\xafZ", kReplacement + kReplacement + "z", 3},  // overlong "/"
      {"\xed\xa0\x80", replacements(3), 3},                 // encoded surrogate
      {"\x80\x80\x80\x80\x80", replacements(5), 5},         // stray continuation bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    EXPECT_EQ(lowercased(c.input), c.lower);
    EXPECT_EQ(graphemeClusters(c.input).size(), c.clusterCount);
    EXPECT_EQ(graphemeClusterCount(c.input), c.clusterCount);
    const auto [first, rest] = splitFirstGraphemeCluster(c.input);
    EXPECT_EQ(lowercased(first + rest), c.lower);  // the text as read, replacements included
    const auto upper = uppercased(c.input);
    EXPECT_NE(upper.find(kReplacement), std::string::npos);
    EXPECT_NE(trimmingWhitespaceAndNewlines(" " + c.input + " ").find(kReplacement),
              std::string::npos);
  }
}

}  // namespace
}  // namespace platform
