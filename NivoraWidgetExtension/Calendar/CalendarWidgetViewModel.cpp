#include "NivoraWidgetExtension/Calendar/CalendarWidgetViewModel.h"

#include <array>
#include <vector>

#include "NivoraUI/Style/StringCase.h"
#include "NivoraWidgetExtension/Localization.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"

namespace nivora {
namespace {

// The pieces of a phase title between single spaces; runs of spaces give no empty pieces.
std::vector<std::string_view> titleWords(std::string_view title) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start <= title.size()) {
    size_t end = title.find(' ', start);
    if (end == std::string_view::npos) end = title.size();
    if (end > start) words.push_back(title.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

constexpr std::array<std::string_view, 6> kPlanets = {"sun",   "moon", "mercury",
                                                      "venus", "mars", "jupiter"};

std::string_view planetName(int index) {
  return index >= 1 && index <= 6 ? kPlanets[static_cast<size_t>(index - 1)] : "saturn";
}

std::string planetImageNameFor(platform::Date date) {
  return planetImageName(weekdayPlanetIndex(date, platform::TimeZone::current()));
}

std::string planetNameFor(platform::Date date) {
  return localized(planetNameKey(weekdayPlanetIndex(date, platform::TimeZone::current())),
                   savedLanguageCode());
}

// The full weekday name in the locale of the saved language's folder — the code itself is not
// always a locale ("zht", "") — in the device's zone, first letter upper-cased and the rest
// lower-cased.
std::string weekdayNameFor(platform::Date date) {
  const platform::DateFormatter formatter("EEEE", formattingLocale(savedLanguageCode()),
                                          platform::TimeZone::current());
  return uppercasedFirst(formatter.string(date));
}

}  // namespace

int weekdayPlanetIndex(platform::Date date, const platform::TimeZone& zone) {
  static constexpr std::array<int, 6> kIndexOfWeekday = {1, 2, 5, 3, 6, 4};
  const int weekday = platform::Calendar::gregorian(zone).weekday(date);
  return weekday >= 1 && weekday <= 6 ? kIndexOfWeekday[static_cast<size_t>(weekday - 1)] : 7;
}

std::string planetImageName(int index) { return "widget_planet_" + std::string(planetName(index)); }

std::string planetNameKey(int index) {
  return "astro_objects_palent_" + std::string(planetName(index));
}

std::string zodiacSignName(int64_t number) {
  static constexpr std::array<std::string_view, 12> kSigns = {
      "aries", "taurus",  "gemini",      "cancer",    "leo",      "virgo",
      "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};
  return number >= 1 && number <= 12 ? std::string(kSigns[static_cast<size_t>(number - 1)]) : "";
}

std::string moonPhaseImageName(int64_t number) {
  return "new_moon_phase_" + (number == 0 ? std::string("30") : std::to_string(number));
}

std::string CalendarWidgetViewModelImp::moonDayText() const {
  return std::to_string(calendar_.moonDay);
}

std::string CalendarWidgetViewModelImp::phaseTitleFirstWord() const {
  const auto words = titleWords(calendar_.moonPhaseTitle);
  return words.empty() ? "" : std::string(words.front());
}

std::string CalendarWidgetViewModelImp::phaseTitleLastWord() const {
  const auto words = titleWords(calendar_.moonPhaseTitle);
  return words.size() >= 2 ? std::string(words.back()) : "";
}

std::string CalendarWidgetViewModelImp::moonPhaseImageName() const {
  return nivora::moonPhaseImageName(calendar_.moonPhaseImageNum);
}

std::string CalendarWidgetViewModelImp::weekdayPlanetImageName() const {
  return planetImageNameFor(entryDate_);
}

std::string CalendarWidgetViewModelImp::weekdayPlanetName() const {
  return planetNameFor(entryDate_);
}

std::string CalendarWidgetViewModelImp::zodiacImageName() const {
  const std::string sign = zodiacSignName(calendar_.zodiacNumber);
  return sign.empty() ? "" : "widget_" + sign;
}

std::string CalendarWidgetViewModelImp::zodiacName() const { return calendar_.zodiac; }

std::string CalendarWidgetViewModelImp::weekdayName() const { return weekdayNameFor(entryDate_); }

std::string StubsCalendarViewModelImp::weekdayPlanetImageName() const {
  return planetImageNameFor(date_);
}

std::string StubsCalendarViewModelImp::weekdayPlanetName() const { return planetNameFor(date_); }

std::string StubsCalendarViewModelImp::weekdayName() const { return weekdayNameFor(date_); }

platform::json::Json describe(const CalendarWidgetViewModel& model) {
  return {{"implementation", model.implementationName()},
          {"moonDayText", model.moonDayText()},
          {"phaseTitleFirstWord", model.phaseTitleFirstWord()},
          {"phaseTitleLastWord", model.phaseTitleLastWord()},
          {"moonPhaseImageName", model.moonPhaseImageName()},
          {"weekdayPlanetImageName", model.weekdayPlanetImageName()},
          {"weekdayPlanetName", model.weekdayPlanetName()},
          {"zodiacImageName", model.zodiacImageName()},
          {"zodiacName", model.zodiacName()},
          {"weekdayName", model.weekdayName()}};
}

}  // namespace nivora
