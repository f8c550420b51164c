#pragma once
// What the calendar widget's views show for one entry: nine texts and picture names, from a stored
// day record (CalendarWidgetViewModelImp) or fixed sample values (StubsCalendarViewModelImp).
// Both are immutable and compute every property afresh at each read (the texts follow the saved
// language of the moment); safe to read from any thread.

#include <cstdint>
#include <string>

#include "NivoraWidgetExtension/Records/WidgetCalendarData.h"
#include "platform/foundation/TimeZone.h"

namespace nivora {

class CalendarWidgetViewModel {
 public:
  virtual ~CalendarWidgetViewModel() = default;
  virtual std::string moonDayText() const = 0;
  virtual std::string phaseTitleFirstWord() const = 0;
  virtual std::string phaseTitleLastWord() const = 0;
  virtual std::string moonPhaseImageName() const = 0;
  virtual std::string weekdayPlanetImageName() const = 0;
  virtual std::string weekdayPlanetName() const = 0;
  virtual std::string zodiacImageName() const = 0;
  virtual std::string zodiacName() const = 0;
  virtual std::string weekdayName() const = 0;

  // The class name, for printing and tests.
  virtual const char* implementationName() const = 0;
};

class CalendarWidgetViewModelImp final : public CalendarWidgetViewModel {
 public:
  CalendarWidgetViewModelImp(WidgetCalendarData calendar, platform::Date entryDate)
      : calendar_(std::move(calendar)), entryDate_(entryDate) {}

  const WidgetCalendarData& calendar() const { return calendar_; }
  platform::Date entryDate() const { return entryDate_; }

  std::string moonDayText() const override;
  std::string phaseTitleFirstWord() const override;
  std::string phaseTitleLastWord() const override;
  std::string moonPhaseImageName() const override;
  std::string weekdayPlanetImageName() const override;
  std::string weekdayPlanetName() const override;
  std::string zodiacImageName() const override;
  std::string zodiacName() const override;
  std::string weekdayName() const override;
  const char* implementationName() const override { return "CalendarWidgetViewModelImp"; }

 private:
  const WidgetCalendarData calendar_;
  const platform::Date entryDate_;
};

class StubsCalendarViewModelImp final : public CalendarWidgetViewModel {
 public:
  explicit StubsCalendarViewModelImp(platform::Date date) : date_(date) {}

  platform::Date date() const { return date_; }

  std::string moonDayText() const override { return "5"; }
  std::string phaseTitleFirstWord() const override { return "Waxing"; }
  std::string phaseTitleLastWord() const override { return "Moon"; }
  std::string moonPhaseImageName() const override { return "new_moon_phase_5"; }
  std::string weekdayPlanetImageName() const override;
  std::string weekdayPlanetName() const override;
  std::string zodiacImageName() const override { return "widget_aries"; }
  std::string zodiacName() const override { return "Aries"; }
  std::string weekdayName() const override;
  const char* implementationName() const override { return "StubsCalendarViewModelImp"; }

 private:
  const platform::Date date_;
};

// The planet that rules the weekday of `date` in `zone`: 1 sun, 2 moon, 3 mercury, 4 venus,
// 5 mars, 6 jupiter, 7 saturn.
int weekdayPlanetIndex(platform::Date date, const platform::TimeZone& zone);
// "widget_planet_<name>"; every index outside 1...6 is saturn.
std::string planetImageName(int index);
// "astro_objects_palent_<name>"; every index outside 1...6 is saturn.
std::string planetNameKey(int index);
// "aries" ... "pisces" for 1...12; empty otherwise.
std::string zodiacSignName(int64_t number);
// "new_moon_phase_<number>", 0 standing for 30.
std::string moonPhaseImageName(int64_t number);

// The nine properties by their names, plus "implementation".
platform::json::Json describe(const CalendarWidgetViewModel& model);

}  // namespace nivora
