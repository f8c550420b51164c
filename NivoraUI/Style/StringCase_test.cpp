#include "NivoraUI/Style/StringCase.h"

#include <gtest/gtest.h>

#include <string>

namespace nivora {
namespace {

struct CaseCase {
  std::string input;
  std::string expected;
};

TEST(StringCaseTest, UppercasedFirst) {
  const CaseCase cases[] = {
      {"", ""},
      {"a", "A"},
      {"ÉCLIPSE", "Éclipse"},
      {"new MOON", "New moon"},
      {"ßa", "SSa"},  // full mapping: the first character grows
      {"ŉOON", "ʼNoon"},
      {"e\u0301CLIPSE", "E\u0301clipse"},  // the accent belongs to the first character
      {"🌕 FULL moon", "🌕 full moon"},      // uncased first character, rest still lowered
      {"👩\u200d👩\u200d👧AB", "👩\u200d👩\u200d👧ab"},
      {"ΣΑΣ", "Σας"},
      {"ΑΣ", "Ας"},  // the rest is lowered in context: final sigma
      {"mercredi", "Mercredi"},
      {"1ST", "1st"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(uppercasedFirst(c.input), c.expected);
  }
}

TEST(StringCaseTest, EveryWordUpperCase) {
  const CaseCase cases[] = {
      {"", ""},
      {"THE moon OF aries", "The Moon of Aries"},
      {"full  MOON", "Full  Moon"},  // two spaces: an empty word between them
      {"IN", "in"},
      {"a", "a"},
      {"new", "New"},                  // three characters is more than 2
      {" full moon ", " Full Moon "},  // leading and trailing spaces are kept
      {" ", " "},
      {"FULL\tMOON", "Full\tmoon"},  // only " " separates
      {"FULL\u00a0MOON", "Full\u00a0moon"},
      {"É\u0301A NE\u0301", "é\u0301a ne\u0301"},  // two characters, not three bytes
      {"ßA", "ßa"},                                // short words are only lowered
      {"ßAS", "SSas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(everyWordUpperCase(c.input), c.expected);
  }
}

}  // namespace
}  // namespace nivora
