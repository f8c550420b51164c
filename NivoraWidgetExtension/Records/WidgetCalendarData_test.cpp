#include "NivoraWidgetExtension/Records/WidgetCalendarData.h"

#include <gtest/gtest.h>

namespace nivora {
namespace {

using platform::json::Json;

const char* kRecord = R"({"date":"10.05.2024","from":736992000,"to":737078399.5,"moonDay":3,
  "moonPhaseTitle":"Waxing Crescent","moonPhaseImageNum":4,"zodiac":"Gemini","zodiacNumber":3})";

TEST(WidgetCalendarData, DecodesEncodesAndComparesAllEightFields) {
  auto record = WidgetCalendarData::decode(Json::parse(kRecord));
  ASSERT_TRUE(record.ok()) << record.error();
  EXPECT_EQ(platform::toISO8601(record->from), "2024-05-10T00:00:00Z");
  EXPECT_EQ(record->moonPhaseTitle, "Waxing Crescent");
  EXPECT_EQ(record->zodiacNumber, 3);

  const Json encoded = record->encode();
  std::vector<std::string> keys;
  for (const auto& [key, value] : encoded.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"date", "from", "to", "moonDay", "moonPhaseTitle",
                                            "moonPhaseImageNum", "zodiac", "zodiacNumber"}));
  EXPECT_EQ(WidgetCalendarData::decode(encoded).value(), *record);

  WidgetCalendarData other = *record;
  other.date = "another label";  // the label takes part in equality only
  EXPECT_NE(other, *record);
}

TEST(WidgetCalendarData, EveryMemberIsRequiredWithItsExactType) {
  const struct {
    const char* member;
    Json value;  // null: removed
  } cases[] = {
      {"zodiac", nullptr},
      {"date", nullptr},
      {"from", "2024-05-10T00:00:00Z"},
      {"to", true},
      {"moonDay", 3.5},
      {"moonDay", "3"},
      {"moonPhaseImageNum", false},
      {"zodiacNumber", Json::array()},
      {"moonPhaseTitle", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    Json value = Json::parse(kRecord);
    if (c.value.is_null()) {
      value.erase(c.member);
    } else {
      value[c.member] = c.value;
    }
    EXPECT_FALSE(WidgetCalendarData::decode(value).ok());
  }
  Json withExtra = Json::parse(kRecord);
  withExtra["extra"] = {{"anything", 1}};
  EXPECT_TRUE(WidgetCalendarData::decode(withExtra).ok());
  Json withNull = Json::parse(kRecord);
  withNull["zodiac"] = nullptr;
  EXPECT_FALSE(WidgetCalendarData::decode(withNull).ok());
}

TEST(CalendarWidgetSlot, EqualWhenDatesAndEventsAgree) {
  const WidgetCalendarData record = WidgetCalendarData::decode(Json::parse(kRecord)).value();
  const platform::Date d{100};
  EXPECT_EQ((CalendarWidgetSlot{d, record}), (CalendarWidgetSlot{d, record}));
  EXPECT_EQ((CalendarWidgetSlot{d, std::nullopt}), (CalendarWidgetSlot{d, std::nullopt}));
  EXPECT_NE((CalendarWidgetSlot{d, record}), (CalendarWidgetSlot{d, std::nullopt}));
  EXPECT_NE((CalendarWidgetSlot{d, record}), (CalendarWidgetSlot{platform::Date{101}, record}));
}

}  // namespace
}  // namespace nivora
