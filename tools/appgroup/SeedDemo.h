#pragma once
// The records `appgroup seed-demo` writes: what the main app would store for the widgets over a
// range of local days, computed from the Sun's, the Moon's and the planets' true positions
// (platform/astronomy). Pure functions of their arguments and the packaged string tables; the
// store is written by the command (AppGroupCommand.cpp).
//
// - Calendar days ("calendarDatesWidgetData"): one record a local day. `from` is the day's local
//   midnight written as a UTC wall clock, `to` one second before the next day's `from`. The lunar
//   day is counted at the day's local start from the last new moon (day 1 begins at the new moon's
//   instant). A principal phase names the local day that holds its instant; the days between are
//   Waxing/Waning Crescent/Gibbous. The moon picture ("new_moon_phase_N", 30 the new moon, 15 the
//   full moon) follows the Moon's elongation at local noon, or at the phase's instant on a
//   principal phase's day. The sign is the Moon's tropical sign at the day's local start.
// - Transits ("transitsWidgetData"): for Mercury...Pluto over the range (at least kTransitDays
//   days): each retrograde period (station retrograde to station direct, offered on every day it
//   spans) and each entry into a sign. Mercury, Venus and Mars are offered for their whole stay in
//   the sign they enter; the slower planets for the week after their ingress. Offer windows are
//   whole UTC days, as the widget counts them.
// - Affirmations ("affirmationsWidgetData"): kAffirmationCount texts with distinct colours.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NivoraWidgetExtension/Records/WidgetAffirmationModel.h"
#include "NivoraWidgetExtension/Records/WidgetCalendarData.h"
#include "NivoraWidgetExtension/Records/WidgetTransitData.h"
#include "platform/astronomy/Astronomy.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TimeZone.h"
#include "tools/appgroup/DemoContent.h"

namespace nivora::tools::demo {

// How many days one seeding may cover.
inline constexpr int kMinDays = 1;
inline constexpr int kMaxDays = 400;
// Transits are computed for at least this many days from the first day.
inline constexpr int kTransitDays = 92;
inline constexpr int kAffirmationCount = 10;

// The years seeding covers: inside those the astronomy answers for, with room for the transits'
// look-back and look-ahead.
inline constexpr int kFirstYear = 1901;
inline constexpr int kLastYear = 2198;

// A calendar date (proleptic Gregorian).
struct LocalDay {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const LocalDay&) const = default;
};

// "YYYY-MM-DD" with a real month and day and a year kFirstYear...kLastYear; none for anything
// else.
std::optional<LocalDay> parseLocalDay(std::string_view text);
// "YYYY-MM-DD".
std::string label(LocalDay day);
// The local date of an instant in a zone.
LocalDay localDayOf(platform::Date instant, const platform::TimeZone& zone);
// `days` days later (earlier when negative).
LocalDay addingDays(LocalDay day, int64_t days);
// The instant local clocks in `zone` show `secondsIntoDay` into the day.
platform::Date localInstant(LocalDay day, const platform::TimeZone& zone, int64_t secondsIntoDay);

// The display names the records carry, in the saved language where the packaged string tables
// hold the whole set ("moon_phase_new_moon" ... "moon_phase_waning_crescent"; "zodiacs_aries" ...
// "zodiacs_pisces"), else in English: a set is never mixed.
struct DisplayNames {
  // New Moon, Waxing Crescent, First Quarter, Waxing Gibbous, Full Moon, Waning Gibbous,
  // Last Quarter, Waning Crescent.
  std::vector<std::string> phases;
  // Aries ... Pisces.
  std::vector<std::string> signs;
};
DisplayNames englishNames();
// The names for a saved language code, read from the language folder the widgets would use for it
// (platform/bundle/Languages.h: "fr" -> "fr-CA", "zht" -> "zh-Hant", anything unknown -> "en").
DisplayNames displayNames(std::string_view languageCode);

// Whether `days` days from `first`, and the transits' days, all lie within kLastYear.
bool fitsYears(LocalDay first, int days);

// The astronomy of a seeding, which no language changes: each day's lunar day, phase, moon picture
// and the Moon's sign; the transits' bodies, signs and dates; the next full moon. A language only
// names them (calendarDays, transits, nextFullMoon below), so one sky serves every language.
struct Sky {
  struct Day {
    int64_t moonDay = 0;
    int phaseTitle = 0;   // index into DisplayNames::phases
    int64_t picture = 0;  // "new_moon_phase_<picture>"
    int sign = 0;         // 1...12 (Aries...Pisces)
    bool operator==(const Day&) const = default;
  };
  struct Transit {
    platform::astronomy::Body body = platform::astronomy::Body::mercury;
    bool retrograde = false;  // a retrograde period; else the planet's entry into `sign`
    // Retrograde: the sign it turns retrograde in (0 when unknown); else the sign entered.
    int sign = 0;
    platform::Date event;     // the station retrograde, or the entry
    platform::Date eventEnd;  // the station direct, or the exit (or the offer's end: no exit)
    bool hasExit = false;     // an entry whose exit from the sign is known
    platform::Date startsAt, finishAt;  // the offer window
    bool operator==(const Transit&) const = default;
  };
  struct FullMoon {
    platform::Date date;
    int sign = 0;  // the Moon's sign then
    bool operator==(const FullMoon&) const = default;
  };
  LocalDay first;
  std::vector<Day> calendar;         // a day from `first` on
  std::vector<Transit> transits;     // ordered by the start of their window
  std::optional<FullMoon> fullMoon;  // the first from the first day's local start
  bool operator==(const Sky&) const = default;
};

// The sky of `days` days from `first` (kMinDays...kMaxDays, else an error) in `zone`, computed from
// the true positions; or why the astronomy has none. Transits cover max(days, kTransitDays) days.
platform::Expected<Sky> computeSky(LocalDay first, int days, const platform::TimeZone& zone);

// A record a day, named in `names`.
std::vector<WidgetCalendarData> calendarDays(const Sky& sky, const DisplayNames& names);

// The transits, titled in `texts`' language.
std::vector<WidgetTransitData> transits(const Sky& sky, const DemoTexts& texts);

// The URL base of the affirmation pictures when none is given: the discard port of the loopback
// interface, where a connection is refused at once, offline too, so the widget shows no picture.
inline constexpr std::string_view kNoPicturesBase = "http://127.0.0.1:9/nivora-demo";
// The picture file of affirmation n (1...kAffirmationCount): "affirmation-01.png" ...
std::string affirmationPictureName(int n);

// kAffirmationCount records of `texts`; "imageName" is the base (kNoPicturesBase when none), "/"
// and the picture's file name. A trailing "/" of the base is not doubled.
std::vector<WidgetAffirmationModel> affirmations(std::optional<std::string_view> picturesBase,
                                                 const DemoTexts& texts);

// The moon-event Live Activity the main app would start next: the sky's full moon, titled with the
// sign the Moon stands in then.
struct MoonEvent {
  std::string eventId;    // "full-moon-2025-01-13"
  std::string eventType;  // "full_moon"
  std::string eventTitle;
  platform::Date date;
};
MoonEvent nextFullMoon(const Sky& sky, const DemoTexts& texts);

}  // namespace nivora::tools::demo
