#include "NivoraWidgetExtension/Records/WidgetAffirmationModel.h"

#include <gtest/gtest.h>

namespace nivora {
namespace {

using platform::json::Json;

TEST(WidgetAffirmationModelTest, DecodesStrictlyWithAnOptionalColorTo) {
  const char* base =
      R"({"id":7,"text":"I am|strong","imageName":"https://x.test/a.png","color":"42416D",)";
  const struct {
    std::string tail;
    bool decodes;
    std::optional<std::string> colorTo;
  } cases[] = {
      {R"("colorTo":"000000","widgetColor":"181C27"})", true, "000000"},
      {R"("widgetColor":"181C27"})", true, std::nullopt},
      {R"("colorTo":null,"widgetColor":"181C27"})", true, std::nullopt},
      {R"("colorTo":12,"widgetColor":"181C27"})", false, std::nullopt},
      {R"("colorTo":"000000"})", false, std::nullopt},  // widgetColor missing
      {R"("widgetColor":null})", false, std::nullopt},  // required, so null fails
      {R"("widgetColor":"181C27","extra":[1]})", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    auto record = WidgetAffirmationModel::decode(Json::parse(std::string(base) + c.tail));
    ASSERT_EQ(record.ok(), c.decodes);
    if (!c.decodes) continue;
    EXPECT_EQ(record->id, 7);
    EXPECT_EQ(record->text, "I am|strong");
    EXPECT_EQ(record->imageName, "https://x.test/a.png");
    EXPECT_EQ(record->color, "42416D");
    EXPECT_EQ(record->colorTo, c.colorTo);
    EXPECT_EQ(record->widgetColor, "181C27");
  }
  // Wrong types of required members.
  for (const char* json :
       {R"({"id":"7","text":"a","imageName":"u","color":"1","widgetColor":"2"})",
        R"({"id":7.5,"text":"a","imageName":"u","color":"1","widgetColor":"2"})",
        R"({"id":7,"text":3,"imageName":"u","color":"1","widgetColor":"2"})", R"([1])"}) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(WidgetAffirmationModel::decode(Json::parse(json)).ok());
  }
}

TEST(WidgetAffirmationModelTest, EncodesColorToOnlyWhenPresentAndRoundTrips) {
  for (std::optional<std::string> colorTo :
       {std::optional<std::string>("000000"), std::optional<std::string>()}) {
    const WidgetAffirmationModel record{1, "t", "https://x.test/p", "111111", colorTo, "222222"};
    const Json json = record.encode();
    EXPECT_EQ(json.contains("colorTo"), colorTo.has_value());
    auto back = WidgetAffirmationModel::decode(json);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, record);
  }
}

}  // namespace
}  // namespace nivora
