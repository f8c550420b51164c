#include "NivoraWidgetExtension/Calendar/CalendarWidgetViewModel.h"

#include <gtest/gtest.h>

#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/TestStore.h"
#include "platform/foundation/Device.h"

namespace nivora {
namespace {

using platform::Date;
using platform::Device;

using platform::testing::at;

WidgetCalendarData record(std::string title, int64_t imageNum, int64_t zodiacNumber,
                          int64_t moonDay = 12) {
  return {"label",          Date{0},  Date{0},      moonDay,
          std::move(title), imageNum, "Sagittaire", zodiacNumber};
}

class CalendarViewModelTest : public testing::TestStore {};

TEST_F(CalendarViewModelTest, RecordFieldsBecomeTextsAndPictureNames) {
  Device::Override device(at("2024-05-07T12:00:00Z"), "UTC", "en_US");
  const struct {
    WidgetCalendarData calendar;
    const char* moonDay;
    const char* first;
    const char* last;
    const char* phaseImage;
    const char* zodiacImage;
  } cases[] = {
      {record("Waxing Crescent", 7, 9), "12", "Waxing", "Crescent", "new_moon_phase_7",
       "widget_sagittarius"},
      {record("Full Moon in Leo", 0, 5), "12", "Full", "Leo", "new_moon_phase_30", "widget_leo"},
      {record("Waning", 31, 13), "12", "Waning", "", "new_moon_phase_31", ""},
      {record("  New   Moon ", 1, 0), "12", "New", "Moon", "new_moon_phase_1", ""},
      {record("", -2, 12, -3), "-3", "", "", "new_moon_phase_-2", "widget_pisces"},
      {record("New\tMoon", 1, 1), "12", "New\tMoon", "", "new_moon_phase_1", "widget_aries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calendar.moonPhaseTitle);
    const CalendarWidgetViewModelImp model(c.calendar, at("2024-05-07T12:00:00Z"));
    EXPECT_EQ(model.moonDayText(), c.moonDay);
    EXPECT_EQ(model.phaseTitleFirstWord(), c.first);
    EXPECT_EQ(model.phaseTitleLastWord(), c.last);
    EXPECT_EQ(model.moonPhaseImageName(), c.phaseImage);
    EXPECT_EQ(model.zodiacImageName(), c.zodiacImage);
    EXPECT_EQ(model.zodiacName(), "Sagittaire");  // shown exactly as stored
  }
}

TEST_F(CalendarViewModelTest, WeekdayPlanetFollowsTheDeviceZone) {
  // Sunday 2024-05-05 ... Saturday 2024-05-11, at noon UTC.
  const char* planets[] = {"sun", "moon", "mars", "mercury", "jupiter", "venus", "saturn"};
  const auto utc = platform::TimeZone::utc();
  for (int day = 0; day < 7; ++day) {
    SCOPED_TRACE(day);
    const Date noon = at("2024-05-05T12:00:00Z").addingSeconds(day * 86400.0);
    EXPECT_EQ(planetImageName(weekdayPlanetIndex(noon, utc)),
              std::string("widget_planet_") + planets[day]);
    EXPECT_EQ(planetNameKey(weekdayPlanetIndex(noon, utc)),
              std::string("astro_objects_palent_") + planets[day]);
  }
  for (int index : {0, 7, 8, -1}) EXPECT_EQ(planetImageName(index), "widget_planet_saturn");

  // Tuesday 23:30 in New York is already Wednesday in UTC: still Tuesday's planet.
  Device::Override device(at("2024-05-08T03:30:00Z"), "America/New_York", "en_US");
  const CalendarWidgetViewModelImp model(record("Full Moon", 15, 1), Device::now());
  EXPECT_EQ(model.weekdayPlanetImageName(), "widget_planet_mars");
  EXPECT_EQ(model.weekdayName(), "Tuesday");
}

TEST_F(CalendarViewModelTest, WeekdayAndPlanetNamesFollowTheSavedLanguage) {
  Device::Override device(at("2024-05-06T10:00:00Z"), "Europe/Berlin", "en_US");  // a Monday
  const struct {
    const char* saved;
    const char* weekday;
  } cases[] = {
      {"de", "Montag"},
      {"ru", "Понедельник"},
      {"fr", "Lundi"},
      {"en", "Monday"},
      {"es", "Lunes"},
      {"it", "Lunedì"},
      {"ko", "월요일"},
      {"zh", "星期一"},
      {"pt", "Segunda-feira"},
      // Codes that are no locale by themselves take the locale of the folder their texts come
      // from: the app's code for Traditional Chinese, and codes the folder table sends to English.
      {"zht", "星期一"},
      {"", "Monday"},
      {"ja", "Monday"},
      {"FR", "Monday"},
      {"en-GB", "Monday"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    put(SharedStoreKey::WidgetSavedLocaleKey, c.saved);
    const CalendarWidgetViewModelImp model(record("Full Moon", 15, 1), Device::now());
    EXPECT_EQ(model.weekdayName(), c.weekday);
    EXPECT_EQ(model.weekdayPlanetName(), localized("astro_objects_palent_moon", c.saved));
    const StubsCalendarViewModelImp stub(Device::now());
    EXPECT_EQ(stub.weekdayName(), c.weekday);
    EXPECT_EQ(stub.weekdayPlanetName(), model.weekdayPlanetName());
  }
}

TEST_F(CalendarViewModelTest, StubShowsFixedSamplesAroundItsDate) {
  Device::Override device(at("2024-05-10T12:00:00Z"), "UTC", "en_US");
  const StubsCalendarViewModelImp stub(at("2024-05-11T08:00:00Z"));  // a Saturday
  const platform::json::Json expected = {
      {"implementation", "StubsCalendarViewModelImp"},
      {"moonDayText", "5"},
      {"phaseTitleFirstWord", "Waxing"},
      {"phaseTitleLastWord", "Moon"},
      {"moonPhaseImageName", "new_moon_phase_5"},
      {"weekdayPlanetImageName", "widget_planet_saturn"},
      {"weekdayPlanetName", localized("astro_objects_palent_saturn", "en")},
      {"zodiacImageName", "widget_aries"},
      {"zodiacName", "Aries"},
      {"weekdayName", "Saturday"}};
  EXPECT_EQ(describe(stub), expected);
}

}  // namespace
}  // namespace nivora
