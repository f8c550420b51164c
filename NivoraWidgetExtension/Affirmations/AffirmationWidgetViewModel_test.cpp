#include "NivoraWidgetExtension/Affirmations/AffirmationWidgetViewModel.h"

#include <gtest/gtest.h>

#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/TestStore.h"

namespace nivora {
namespace {

WidgetAffirmationModel record(std::string text, std::optional<std::string> colorTo) {
  return {1, std::move(text), "https://x.test/p.png", "AA0000", std::move(colorTo), "00BB00"};
}

TEST(AffirmationWidgetViewModelTest, TextLosesEveryBarAndNothingElse) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"I am|strong|today", "I amstrongtoday"},
      {"|||", ""},
      {"  spaced | out  ", "  spaced  out  "},
      {"Я|сильный ¦ ǀ", "Ясильный ¦ ǀ"},  // only U+007C goes
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(AffirmationWidgetViewModelImp(record(c.stored, "0000CC"), nullptr).text(), c.shown);
  }
}

TEST(AffirmationWidgetViewModelTest, ColoursComeFromTheRecordAndColorToFallsBackToColor) {
  const AffirmationWidgetViewModelImp withTo(record("a", "0000CC"), nullptr);
  const AffirmationWidgetViewModelImp withoutTo(record("a", std::nullopt), nullptr);
  EXPECT_EQ(withTo.color(), "AA0000");
  EXPECT_EQ(withTo.colorTo(), "0000CC");
  EXPECT_EQ(withoutTo.colorTo(), "AA0000");
  EXPECT_EQ(withoutTo.widgetColor(), "00BB00");
  EXPECT_EQ(withoutTo.image(), nullptr);

  auto bitmap = std::make_shared<platform::ui::Bitmap>();
  const AffirmationWidgetViewModelImp pictured(record("a|b", std::nullopt), bitmap);
  EXPECT_EQ(pictured.image(), bitmap);
  EXPECT_EQ(describe(pictured),
            (platform::json::Json{{"implementation", "AffirmationWidgetViewModelImp"},
                                  {"hasImage", true},
                                  {"text", "ab"},
                                  {"color", "AA0000"},
                                  {"colorTo", "AA0000"},
                                  {"widgetColor", "00BB00"}}));
}

class StubsAffirmationViewModelTest : public testing::TestStore {};

TEST_F(StubsAffirmationViewModelTest, FixedColoursAndTheStubTextInTheSavedLanguageOfEachRead) {
  const StubsAffirmationViewModelImp stub;
  EXPECT_EQ(stub.image(), nullptr);
  EXPECT_EQ(stub.color(), "42416D");
  EXPECT_EQ(stub.colorTo(), "000000");
  EXPECT_EQ(stub.widgetColor(), "181C27");
  put(SharedStoreKey::WidgetSavedLocaleKey, "it");
  const std::string italian = localized("widget_affirmation_stub_text", "it");
  EXPECT_NE(italian, "widget_affirmation_stub_text");  // the table has it
  EXPECT_EQ(stub.text(), italian);
  put(SharedStoreKey::WidgetSavedLocaleKey, "de");
  EXPECT_EQ(stub.text(), localized("widget_affirmation_stub_text", "de"));
  EXPECT_NE(stub.text(), italian);
  EXPECT_EQ(describe(stub)["implementation"], "StubsAffirmationViewModelImp");
  EXPECT_EQ(describe(stub)["hasImage"], false);
}

}  // namespace
}  // namespace nivora
