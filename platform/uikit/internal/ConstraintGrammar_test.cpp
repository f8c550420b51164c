#include "platform/uikit/internal/ConstraintGrammar.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::uikit_internal {
namespace {

using R = NSLayoutRelation;

// A side as a text would write it: "a.width", "root.safeArea.top".
std::string written(const ConstraintSide& side) {
  return side.item + (side.safeArea ? ".safeArea." : ".") + attributeName(side.attribute);
}

TEST(ConstraintGrammarTest, ReadsRelationsMultipliersConstantsAndPriorities) {
  struct Case {
    const char* text;
    const char* first;
    R relation;
    const char* second;  // "" for none: the first is set to the constant
    double multiplier, constant, priority;
  } cases[] = {
      {"a.width == b.width * 0.5 + 8 @750", "a.width", R::equal, "b.width", 0.5, 8, 750},
      {"a.width>=b.height*2-4@1", "a.width", R::greaterThanOrEqual, "b.height", 2, -4, 1},
      {"  a.height   <=   44.25   @ 999.5 ", "a.height", R::lessThanOrEqual, "", 1, 44.25, 999.5},
      {"a.top == b.bottom - -8", "a.top", R::equal, "b.bottom", 1, 8, 1000},
      {"a.leading == b.trailing + .5", "a.leading", R::equal, "b.trailing", 1, 0.5, 1000},
      {"a.centerX == root.safeArea.centerX * -1.5", "a.centerX", R::equal, "root.safeArea.centerX",
       -1.5, 0, 1000},
      {"card_1-x.safeArea.top == b.top", "card_1-x.safeArea.top", R::equal, "b.top", 1, 0, 1000},
      {"a.right <= root.left + 3", "a.right", R::lessThanOrEqual, "root.left", 1, 3, 1000},
      {"a.width == -10", "a.width", R::equal, "", 1, -10, 1000},
      {"a.width == b.width * 0", "a.width", R::equal, "b.width", 0, 0, 1000},
      {"a.centerY>=b.centerY", "a.centerY", R::greaterThanOrEqual, "b.centerY", 1, 0, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Expected<ConstraintText> parsed = parseConstraint(c.text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(written(parsed->first), c.first);
    EXPECT_EQ(parsed->relation, c.relation);
    EXPECT_EQ(parsed->second ? written(*parsed->second) : "", c.second);
    EXPECT_DOUBLE_EQ(parsed->multiplier, c.multiplier);
    EXPECT_DOUBLE_EQ(parsed->constant, c.constant);
    EXPECT_DOUBLE_EQ(parsed->priority, c.priority);
  }
}

TEST(ConstraintGrammarTest, SaysWhyATextIsNoConstraint) {
  const std::string attributes =
      " (top, bottom, leading, trailing, left, right, centerX, centerY, width, height)";
  const struct {
    const char* text;
    std::string reason;
  } cases[] = {
      {"", "expected a view id at the end"},
      {"1a.top == b.top", R"(expected a view id at "1a.top == b.")"},
      {"a == b.top", R"(expected . and an attribute after "a")"},
      {"a.tp == b.top", R"(unknown attribute "tp")" + attributes},
      {"a. == b.top", R"(expected an attribute at " == b.top")" + attributes},
      {"a.top = b.top", R"(expected ==, >= or <= at "= b.top")"},
      {"a.width == -", R"(expected a constant at "-")"},
      {"a.width == b.width * x", R"(expected a multiplier after * at "x")"},
      {"a.width == b.width +", "expected a constant after + or - at the end"},
      {"a.width == 10 @", "expected a priority after @ at the end"},
      {"a.width == 10 @0", "the priority must be from 1 to 1000, found 0"},
      {"a.width == 10 @1001", "the priority must be from 1 to 1000, found 1001"},
      {"a.width == 99999999999999999999999",
       R"(the number "99999999999999999999999" is out of range (at most 1000000))"},
      {"a.width == b.width * 0.5 extra", R"(unexpected at "extra")"},
      {"a.width == 1e3", R"(unexpected at "e3")"},
      // Attributes an anchor's type could not relate.
      {"a.top == 10", "only width and height can be set to a constant, not top"},
      {"a.top == b.width", "cannot relate a position (top) to a size (width)"},
      {"a.height == b.centerY", "cannot relate a size (height) to a position (centerY)"},
      {"a.top == b.leading",
       "cannot relate a y-axis attribute (top) to an x-axis attribute (leading)"},
      {"a.leading == b.left",
       "cannot relate leading to left (leading and trailing follow the writing direction, left "
       "and right do not)"},
      {"a.centerX == b.centerX * 0", "a multiplier of 0 leaves the position centerX undefined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Expected<ConstraintText> parsed = parseConstraint(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.reason);
  }
}

TEST(ConstraintGrammarTest, ViewIdsAreLettersDigitsUnderscoresAndDashesNotStartingWithADigit) {
  for (const char* id : {"a", "root", "_x", "card-1", "Title_2"}) {
    EXPECT_TRUE(isIdentifier(id)) << id;
  }
  for (const char* id : {"", "1a", "-a", "a.b", "a b", "caf\xc3\xa9"}) {
    EXPECT_FALSE(isIdentifier(id)) << id;
  }
}

}  // namespace
}  // namespace platform::uikit_internal
