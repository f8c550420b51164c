#include "NivoraWidgetExtension/Records/WidgetTransitData.h"

#include <gtest/gtest.h>

namespace nivora {
namespace {

using platform::Date;
using platform::json::Json;

Json complete() {
  return Json::parse(R"({"id":"mars-retro","title":"Mars Retrograde","subtitle":"in Leo",
      "planetAssetNames":["PlanetObject_mars","PlanetObject_sun"],"startsAt":0,"finishAt":86400,
      "eventStartsAt":-0.5,"eventFinishAt":172800.25})");
}

TEST(WidgetTransitData, DecodesDatesAsSecondsSinceTwoThousandOne) {
  auto record = WidgetTransitData::decode(complete());
  ASSERT_TRUE(record.ok()) << record.error();
  EXPECT_EQ(*record, (WidgetTransitData{"mars-retro",
                                        "Mars Retrograde",
                                        "in Leo",
                                        {"PlanetObject_mars", "PlanetObject_sun"},
                                        Date{0},
                                        Date{86400},
                                        Date{-0.5},
                                        Date{172800.25}}));
  EXPECT_EQ(platform::toISO8601(record->startsAt), "2001-01-01T00:00:00Z");
  EXPECT_EQ(platform::toISO8601(record->finishAt), "2001-01-02T00:00:00Z");
  EXPECT_EQ(platform::toISO8601(record->eventStartsAt), "2000-12-31T23:59:59.5Z");
}

TEST(WidgetTransitData, EveryMemberIsRequiredWithItsType) {
  const struct {
    const char* member;
    Json value;  // null: removed
    bool ok;
  } cases[] = {
      {"subtitle", nullptr, false},
      {"id", 7, false},
      {"planetAssetNames", Json::array(), true},
      {"planetAssetNames", Json::parse(R"(["a",1])"), false},
      {"planetAssetNames", "a", false},
      {"startsAt", "2024-05-10T00:00:00Z", false},
      {"eventFinishAt", nullptr, false},
      {"finishAt", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + c.value.dump());
    Json value = complete();
    if (c.value.is_null())
      value.erase(c.member);
    else
      value[c.member] = c.value;
    EXPECT_EQ(WidgetTransitData::decode(value).ok(), c.ok);
  }
}

TEST(WidgetTransitData, EncodesTheSameMembersAndEqualityCoversEveryField) {
  const WidgetTransitData record = WidgetTransitData::decode(complete()).value();
  EXPECT_EQ(record.encode(), complete());
  EXPECT_EQ(WidgetTransitData::decode(record.encode()).value(), record);
  WidgetTransitData other = record;
  other.planetAssetNames.pop_back();
  EXPECT_NE(other, record);
  other = record;
  other.eventFinishAt = other.eventFinishAt.addingSeconds(1);
  EXPECT_NE(other, record);
}

}  // namespace
}  // namespace nivora
