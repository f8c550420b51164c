#include "NivoraWidgetExtension/NivoraWidgetBundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/TestStore.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/widgetkit/WidgetBundleRunner.h"

namespace nivora {
namespace {

using platform::json::Json;

class NivoraWidgetBundleTest : public testing::TestStore {
 protected:
  Json catalogue() { return runExtension({"catalogue", "--locale", "en_US"}); }
};

TEST_F(NivoraWidgetBundleTest, OffersFiveWidgetsInOrderWithExactKindsAndFamilies) {
  const Json widgets = catalogue()["widgets"];
  ASSERT_EQ(widgets.size(), 5u);
  const struct {
    const char* type;
    Json kind;
    const char* name;
  } expected[] = {
      {"NivoraCalendarWidget", "NivoraCalendarWidget", "calendar_widget_title"},
      {"NivoraAffirmationsWidget", "NivoraAffirmationsWidget", "affirmation_widget_title"},
      {"NivoraTransitsWidget", "NivoraTransitsWidget", "transits_widget_title"},
      {"NivoraLiveActivityWidget", nullptr, nullptr},
      {"OnboardingLiveActivityWidget", nullptr, nullptr},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].type);
    EXPECT_EQ(widgets[i]["type"], expected[i].type);
    EXPECT_EQ(widgets[i]["kind"], expected[i].kind);
    if (expected[i].name != nullptr) {
      EXPECT_EQ(widgets[i]["displayName"], localized(expected[i].name, "en"));
      EXPECT_EQ(widgets[i]["families"], Json::parse(R"(["systemSmall","systemMedium"])"));
      EXPECT_EQ(widgets[i]["contentMarginsDisabled"], true);
    } else {
      EXPECT_TRUE(widgets[i]["displayName"].is_null());
      EXPECT_TRUE(widgets[i]["families"].empty());
    }
  }
}

TEST_F(NivoraWidgetBundleTest, GalleryTextsFollowTheSavedLanguageAtEveryAsk) {
  put(SharedStoreKey::WidgetSavedLocaleKey, "fr");
  const Json fr = catalogue()["widgets"][0];
  EXPECT_EQ(fr["displayName"], localized("calendar_widget_title", "fr"));
  EXPECT_EQ(fr["description"], localized("calendar_widget_message", "fr"));
  EXPECT_NE(fr["displayName"], localized("calendar_widget_title", "en"));

  put(SharedStoreKey::WidgetSavedLocaleKey, "ja");
  EXPECT_EQ(catalogue()["widgets"][0]["displayName"], "Moon Calendar");
}

TEST_F(NivoraWidgetBundleTest, MissingDisplayNameKeyShowsTheKey) {
  platform::ScopedTemporaryDirectory resources;
  for (const char* folder : {"en", "de"}) {
    std::filesystem::create_directories(resources.path() / (std::string(folder) + ".lproj"));
    std::ofstream(resources.path() / (std::string(folder) + ".lproj") / "Localizable.strings")
        << "\"calendar_widget_message\" = \"" << folder << " message\";\n";
  }
  put(SharedStoreKey::WidgetSavedLocaleKey, "de");
  Json calendar;
  {
    platform::ScopedEnvironment packaged("NIVORA_RESOURCES", resources.path().c_str());
    calendar = catalogue()["widgets"][0];
  }
  EXPECT_EQ(calendar["displayName"], "calendar_widget_title");
  EXPECT_EQ(calendar["description"], "de message");
}

}  // namespace
}  // namespace nivora
