#include "tools/appgroup/SeedDemo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/astronomy/Astronomy.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/Languages.h"

namespace nivora::tools::demo {
namespace {

namespace astro = platform::astronomy;
using platform::Date;
using platform::Error;
using platform::Expected;
using platform::TimeZone;
using Json = platform::json::Json;

constexpr double kDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

LocalDay civilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yearOfEra + era * 400 + (month <= 2)), month, day};
}

int64_t daysOf(LocalDay day) { return daysFromCivil(day.year, day.month, day.day); }

// The day's 00:00 written as a UTC wall clock: how the records carry local days.
Date wallMidnight(LocalDay day) { return Date::fromUnix(static_cast<double>(daysOf(day)) * kDay); }

}  // namespace

Date localInstant(LocalDay day, const TimeZone& zone, int64_t secondsIntoDay) {
  return Date::fromUnix(static_cast<double>(
      zone.unixSecondsOfWallTime(daysOf(day) * static_cast<int64_t>(kDay) + secondsIntoDay)));
}

namespace {

// The start of the UTC day holding the instant, and the start of the next one.
Date utcDayStart(Date date) {
  return Date{std::floor(date.secondsSinceReferenceDate / kDay) * kDay};
}
Date utcDayEnd(Date date) { return utcDayStart(date).addingSeconds(kDay); }

std::string utcLabel(Date date) {
  return label(civilFromDays(static_cast<int64_t>(std::floor(date.unixSeconds() / kDay))));
}

// The moon picture of an elongation: 30 pictures a lunation, 30 the new moon, 15 the full moon.
int64_t pictureOfElongation(double elongation) {
  const int64_t picture = std::lround(elongation / 12) % 30;
  return picture == 0 ? 30 : picture;
}

// Indexes into DisplayNames::phases.
enum PhaseTitle {
  kNewMoon,
  kWaxingCrescent,
  kFirstQuarter,
  kWaxingGibbous,
  kFullMoon,
  kWaningGibbous,
  kLastQuarter,
  kWaningCrescent
};

int principalTitle(astro::LunarPhase phase) { return 2 * static_cast<int>(phase); }

// The pictures the days between two principal phases may show, so that no such day shows the
// picture of a principal phase: 8, 15, 23 and 30 belong to those.
std::pair<int64_t, int64_t> picturesBetween(astro::LunarPhase previous) {
  switch (previous) {
    case astro::LunarPhase::newMoon:
      return {1, 7};
    case astro::LunarPhase::firstQuarter:
      return {9, 14};
    case astro::LunarPhase::fullMoon:
      return {16, 22};
    case astro::LunarPhase::lastQuarter:
      return {24, 29};
  }
  return {1, 29};
}

constexpr std::array<const char*, 8> kPhaseKeys = {
    "new_moon",  "waxing_crescent", "first_quarter", "waxing_gibbous",
    "full_moon", "waning_gibbous",  "last_quarter",  "waning_crescent"};
constexpr std::array<const char*, 12> kSignKeys = {
    "aries", "taurus",  "gemini",      "cancer",    "leo",      "virgo",
    "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};

// The texts of "<prefix><key>" for every key, or none when the table lacks any of them.
std::optional<std::vector<std::string>> wholeSet(const platform::StringsTable& table,
                                                 std::string_view prefix, const auto& keys) {
  std::vector<std::string> texts;
  for (const char* key : keys) {
    auto text = table.lookup(std::string(prefix) + key);
    if (!text || text->empty()) return std::nullopt;
    texts.push_back(std::move(*text));
  }
  return texts;
}

std::string planetAsset(astro::Body body) {
  return "PlanetObject_" + std::string(astro::bodyName(body));
}

std::string signName(int sign) { return englishNames().signs.at(sign - 1); }

// How far before and after the range a planet's retrograde stations are looked for: the longest
// retrograde period of each (Mercury's lasts about 24 days, Pluto's about 160).
double retrogradeMarginDays(astro::Body body) {
  switch (body) {
    case astro::Body::mercury:
      return 30;
    case astro::Body::venus:
      return 50;
    case astro::Body::mars:
      return 85;
    case astro::Body::jupiter:
      return 125;
    case astro::Body::saturn:
      return 145;
    default:
      return 170;
  }
}

// The longest stay in one sign of the planets offered for their whole stay (Mars, when it turns
// retrograde in a sign, stays about seven months).
double longestStayDays(astro::Body body) {
  switch (body) {
    case astro::Body::mercury:
      return 75;
    case astro::Body::venus:
      return 130;
    default:
      return 240;
  }
}

bool fast(astro::Body body) {
  return body == astro::Body::mercury || body == astro::Body::venus || body == astro::Body::mars;
}

// Sampling steps: Mercury moves at most 2.2° a day and stays retrograde at least three weeks;
// the planets from Jupiter out move less than 0.25° a day and stay retrograde for months.
double stepDays(astro::Body body) { return fast(body) ? 1 : 2; }

// The slower planets are offered for this many days after they enter a sign.
constexpr double kSlowIngressOfferDays = 7;
// How far ahead a slower planet's exit from the sign it entered is looked for.
constexpr double kSlowExitSearchDays = 1100;

struct Station {
  Date date;
  bool retrograde;  // turning retrograde (else direct)
};

// Narrows [a, b] (where `differs` is false at a and true at b) down to a minute.
template <typename Differs>
Expected<Date> narrowDown(Date a, Date b, Differs differs) {
  while (b.secondsSince(a) > 60) {
    const Date middle{(a.secondsSinceReferenceDate + b.secondsSinceReferenceDate) / 2};
    const std::optional<bool> changed = differs(middle);
    if (!changed) return Error{"no position for " + platform::toISO8601(middle)};
    (*changed ? b : a) = middle;
  }
  return Date{(a.secondsSinceReferenceDate + b.secondsSinceReferenceDate) / 2};
}

Expected<std::vector<Station>> stations(astro::Body body, Date from, Date to) {
  std::vector<Station> found;
  const double step = stepDays(body) * kDay;
  std::optional<double> rate = astro::longitudeRate(body, from);
  if (!rate) return Error{"no position for " + platform::toISO8601(from)};
  for (Date t = from; t < to;) {
    const Date next = t.addingSeconds(step);
    const std::optional<double> nextRate = astro::longitudeRate(body, next);
    if (!nextRate) return Error{"no position for " + platform::toISO8601(next)};
    if ((*rate < 0) != (*nextRate < 0)) {
      const bool wasRetrograde = *rate < 0;
      auto station = narrowDown(t, next, [&](Date middle) -> std::optional<bool> {
        const auto r = astro::longitudeRate(body, middle);
        if (!r) return std::nullopt;
        return (*r < 0) != wasRetrograde;
      });
      if (!station) return Error{station.error()};
      found.push_back({*station, !wasRetrograde});
    }
    t = next;
    rate = nextRate;
  }
  return found;
}

struct Ingress {
  Date date;
  int sign;  // the sign entered
};

Expected<std::vector<Ingress>> ingresses(astro::Body body, Date from, Date to,
                                         bool firstOnly = false) {
  std::vector<Ingress> found;
  const double step = stepDays(body) * kDay;
  std::optional<double> where = astro::longitude(body, from);
  if (!where) return Error{"no position for " + platform::toISO8601(from)};
  for (Date t = from; t < to;) {
    const Date next = t.addingSeconds(step);
    const std::optional<double> nextWhere = astro::longitude(body, next);
    if (!nextWhere) return Error{"no position for " + platform::toISO8601(next)};
    const int sign = astro::zodiacSign(*where);
    if (astro::zodiacSign(*nextWhere) != sign) {
      auto ingress = narrowDown(t, next, [&](Date middle) -> std::optional<bool> {
        const auto l = astro::longitude(body, middle);
        if (!l) return std::nullopt;
        return astro::zodiacSign(*l) != sign;
      });
      if (!ingress) return Error{ingress.error()};
      const auto after = astro::longitude(body, ingress->addingSeconds(60));
      if (!after) return Error{"no position for " + platform::toISO8601(*ingress)};
      found.push_back({*ingress, astro::zodiacSign(*after)});
      if (firstOnly) break;
    }
    t = next;
    where = nextWhere;
  }
  return found;
}

bool overlaps(Date startsAt, Date finishAt, Date from, Date to) {
  return startsAt < to && finishAt > from;
}

// The sky of a retrograde period from station to station.
Sky::Transit retrogradeTransit(astro::Body body, Date retrograde, Date direct) {
  const auto where = astro::longitude(body, retrograde);
  return {body,
          true,
          where ? astro::zodiacSign(*where) : 0,
          retrograde,
          direct,
          true,
          utcDayStart(retrograde),
          utcDayEnd(direct)};
}

Sky::Transit ingressTransit(astro::Body body, const Ingress& ingress, Date startsAt, Date finishAt,
                            std::optional<Date> exit) {
  return {body,     false,   ingress.sign, ingress.date, exit.value_or(finishAt), exit.has_value(),
          startsAt, finishAt};
}

std::string transitId(const Sky::Transit& transit) {
  if (transit.retrograde) {
    return std::string(astro::bodyName(transit.body)) + "-retrograde-" + utcLabel(transit.event);
  }
  std::string lowerSign = signName(transit.sign);
  std::transform(lowerSign.begin(), lowerSign.end(), lowerSign.begin(), [](char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return std::string(astro::bodyName(transit.body)) + "-enters-" + lowerSign + "-" +
         utcLabel(transit.event);
}

// The days of the calendar: each day's lunar day, phase, picture and the Moon's sign.
Expected<std::vector<Sky::Day>> calendarSky(LocalDay first, int days, const TimeZone& zone) {
  const Date start = localInstant(first, zone, 0);
  const Date end = localInstant(addingDays(first, days), zone, 0);
  // From a lunation before the first day, so that its last new moon and phase are known.
  auto phases = astro::principalPhases(start.addingSeconds(-32 * kDay), end);
  if (!phases) return Error{"no lunar phases: " + phases.error()};

  std::vector<Sky::Day> calendar;
  for (int i = 0; i < days; ++i) {
    const LocalDay day = addingDays(first, i);
    const Date dayStart = localInstant(day, zone, 0);
    const Date nextStart = localInstant(addingDays(day, 1), zone, 0);

    const astro::PhaseInstant* onDay = nullptr;
    const astro::PhaseInstant* before = nullptr;
    const astro::PhaseInstant* newMoon = nullptr;
    for (const astro::PhaseInstant& phase : *phases) {
      if (phase.date < dayStart) {
        before = &phase;
        if (phase.phase == astro::LunarPhase::newMoon) newMoon = &phase;
      } else if (phase.date < nextStart && !onDay) {
        onDay = &phase;
      }
    }
    if (!before || !newMoon) return Error{"no new moon before " + label(day)};

    const auto longitude = astro::moonLongitude(dayStart);
    if (!longitude) return Error{"no Moon position for " + label(day)};
    Sky::Day entry;
    entry.sign = astro::zodiacSign(*longitude);
    entry.moonDay =
        static_cast<int64_t>(std::floor(dayStart.secondsSince(newMoon->date) / kDay)) + 1;
    if (onDay) {
      entry.phaseTitle = principalTitle(onDay->phase);
      entry.picture = pictureOfElongation(astro::phaseElongation(onDay->phase));
    } else {
      entry.phaseTitle = principalTitle(before->phase) + 1;
      const auto elongation = astro::moonElongation(localInstant(day, zone, 12 * 3600));
      if (!elongation) return Error{"no Moon position for " + label(day)};
      const auto [lowest, highest] = picturesBetween(before->phase);
      entry.picture = std::clamp(pictureOfElongation(*elongation), lowest, highest);
    }
    calendar.push_back(entry);
  }
  return calendar;
}

// The transits whose offer window overlaps the days, ordered by the start of their window.
Expected<std::vector<Sky::Transit>> transitsSky(LocalDay first, int days) {
  // The widget offers a transit on a local date when its window overlaps that date's UTC day.
  const Date from = wallMidnight(first);
  const Date to = wallMidnight(addingDays(first, std::max(days, kTransitDays)));

  std::vector<Sky::Transit> found;
  for (astro::Body body : astro::kBodies) {
    if (body == astro::Body::sun) continue;

    const double margin = retrogradeMarginDays(body) * kDay;
    auto turns = stations(body, from.addingSeconds(-margin), to.addingSeconds(margin));
    if (!turns) return Error{turns.error()};
    for (size_t i = 0; i + 1 < turns->size(); ++i) {
      const Station& retrograde = (*turns)[i];
      const Station& direct = (*turns)[i + 1];
      if (!retrograde.retrograde || direct.retrograde) continue;
      Sky::Transit transit = retrogradeTransit(body, retrograde.date, direct.date);
      if (overlaps(transit.startsAt, transit.finishAt, from, to)) found.push_back(transit);
    }

    if (fast(body)) {
      // Offered for the whole stay in the sign: the stay that holds the first day, and those
      // that begin in the range.
      const double stay = longestStayDays(body) * kDay;
      auto entries = ingresses(body, from.addingSeconds(-stay), to.addingSeconds(stay));
      if (!entries) return Error{entries.error()};
      for (size_t i = 0; i + 1 < entries->size(); ++i) {
        const Ingress& ingress = (*entries)[i];
        const Date exit = (*entries)[i + 1].date;
        const Date startsAt = utcDayStart(ingress.date);
        const Date finishAt = utcDayEnd(exit);
        if (overlaps(startsAt, finishAt, from, to)) {
          found.push_back(ingressTransit(body, ingress, startsAt, finishAt, exit));
        }
      }
    } else {
      // Offered for the week after the ingress.
      const double offer = kSlowIngressOfferDays * kDay;
      auto entries = ingresses(body, from.addingSeconds(-offer), to);
      if (!entries) return Error{entries.error()};
      for (const Ingress& ingress : *entries) {
        const Date startsAt = utcDayStart(ingress.date);
        const Date finishAt = startsAt.addingSeconds(offer);
        if (!overlaps(startsAt, finishAt, from, to)) continue;
        auto exit = ingresses(body, ingress.date.addingSeconds(60),
                              ingress.date.addingSeconds(kSlowExitSearchDays * kDay), true);
        if (!exit) return Error{exit.error()};
        std::optional<Date> leaves;
        if (!exit->empty()) leaves = exit->front().date;
        found.push_back(ingressTransit(body, ingress, startsAt, finishAt, leaves));
      }
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const Sky::Transit& a, const Sky::Transit& b) {
    return a.startsAt != b.startsAt ? a.startsAt < b.startsAt : transitId(a) < transitId(b);
  });
  return found;
}

Expected<Sky::FullMoon> fullMoonSky(LocalDay first, const TimeZone& zone) {
  const Date start = localInstant(first, zone, 0);
  auto phases = astro::principalPhases(start, start.addingSeconds(32 * kDay));
  if (!phases) return Error{"no lunar phases: " + phases.error()};
  for (const astro::PhaseInstant& phase : *phases) {
    if (phase.phase != astro::LunarPhase::fullMoon) continue;
    const auto longitude = astro::moonLongitude(phase.date);
    if (!longitude) return Error{"no Moon position for " + platform::toISO8601(phase.date)};
    return Sky::FullMoon{phase.date, astro::zodiacSign(*longitude)};
  }
  return Error{"no full moon within a lunation of " + label(first)};
}

}  // namespace

std::optional<LocalDay> parseLocalDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](size_t at, size_t length) -> std::optional<int> {
    int value = 0;
    const char* begin = text.data() + at;
    for (size_t i = 0; i < length; ++i) {
      if (begin[i] < '0' || begin[i] > '9') return std::nullopt;
    }
    std::from_chars(begin, begin + length, value);
    return value;
  };
  const auto year = number(0, 4);
  const auto month = number(5, 2);
  const auto day = number(8, 2);
  if (!year || !month || !day) return std::nullopt;
  if (*year < kFirstYear || *year > kLastYear || *month < 1 || *month > 12 || *day < 1) {
    return std::nullopt;
  }
  const LocalDay parsed{*year, *month, *day};
  // A day past the month's end comes back as a day of the next month.
  if (civilFromDays(daysOf(parsed)) != parsed) return std::nullopt;
  return parsed;
}

bool fitsYears(LocalDay first, int days) {
  return first.year >= kFirstYear &&
         addingDays(first, std::max(days, kTransitDays) - 1).year <= kLastYear;
}

std::string label(LocalDay day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

LocalDay localDayOf(Date instant, const TimeZone& zone) {
  const double wall = instant.unixSeconds() + zone.secondsFromGMT(instant);
  return civilFromDays(static_cast<int64_t>(std::floor(wall / kDay)));
}

LocalDay addingDays(LocalDay day, int64_t days) { return civilFromDays(daysOf(day) + days); }

DisplayNames englishNames() {
  return {{"New Moon", "Waxing Crescent", "First Quarter", "Waxing Gibbous", "Full Moon",
           "Waning Gibbous", "Last Quarter", "Waning Crescent"},
          {"Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio", "Sagittarius",
           "Capricorn", "Aquarius", "Pisces"}};
}

DisplayNames displayNames(std::string_view languageCode) {
  DisplayNames names = englishNames();
  const auto folder =
      platform::Bundle::main().localizationBundle(platform::packagedLanguage(languageCode).folder);
  if (!folder) return names;
  const auto table = folder->stringTable();
  if (!table) return names;
  if (auto phases = wholeSet(*table, "moon_phase_", kPhaseKeys)) names.phases = std::move(*phases);
  if (auto signs = wholeSet(*table, "zodiacs_", kSignKeys)) names.signs = std::move(*signs);
  return names;
}

Expected<Sky> computeSky(LocalDay first, int days, const TimeZone& zone) {
  if (days < kMinDays || days > kMaxDays) {
    return Error{"days must be " + std::to_string(kMinDays) + "..." + std::to_string(kMaxDays)};
  }
  Sky sky;
  sky.first = first;
  auto calendar = calendarSky(first, days, zone);
  if (!calendar) return Error{calendar.error()};
  sky.calendar = std::move(*calendar);
  auto found = transitsSky(first, days);
  if (!found) return Error{found.error()};
  sky.transits = std::move(*found);
  auto fullMoon = fullMoonSky(first, zone);
  if (!fullMoon) return Error{fullMoon.error()};
  sky.fullMoon = *fullMoon;
  return sky;
}

std::vector<WidgetCalendarData> calendarDays(const Sky& sky, const DisplayNames& names) {
  std::vector<WidgetCalendarData> records;
  for (size_t i = 0; i < sky.calendar.size(); ++i) {
    const Sky::Day& entry = sky.calendar[i];
    const LocalDay day = addingDays(sky.first, static_cast<int64_t>(i));
    WidgetCalendarData record;
    record.date = label(day);
    record.from = wallMidnight(day);
    record.to = wallMidnight(addingDays(day, 1)).addingSeconds(-1);
    record.moonDay = entry.moonDay;
    record.moonPhaseTitle = names.phases.at(entry.phaseTitle);
    record.moonPhaseImageNum = entry.picture;
    record.zodiac = names.signs.at(entry.sign - 1);
    record.zodiacNumber = entry.sign;
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<WidgetTransitData> transits(const Sky& sky, const DemoTexts& texts) {
  std::vector<WidgetTransitData> found;
  for (const Sky::Transit& transit : sky.transits) {
    if (transit.retrograde) {
      found.push_back({transitId(transit),
                       texts.retrogradeTitle(transit.body),
                       transit.sign > 0 ? texts.inSignUntil(transit.sign, transit.eventEnd)
                                        : texts.until(transit.eventEnd),
                       {planetAsset(transit.body)},
                       transit.startsAt,
                       transit.finishAt,
                       transit.event,
                       transit.eventEnd});
    } else {
      found.push_back({transitId(transit),
                       texts.ingressTitle(transit.body, transit.sign),
                       transit.hasExit ? texts.until(transit.eventEnd) : texts.since(transit.event),
                       {planetAsset(transit.body)},
                       transit.startsAt,
                       transit.finishAt,
                       transit.event,
                       transit.eventEnd});
    }
  }
  return found;
}

std::string affirmationPictureName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "affirmation-%02d.png", n);
  return name;
}

std::vector<WidgetAffirmationModel> affirmations(std::optional<std::string_view> picturesBase,
                                                 const DemoTexts& texts) {
  struct Colours {
    const char* color;
    const char* colorTo;
    const char* widgetColor;
  };
  static constexpr Colours kColours[kAffirmationCount] = {
      {"42416D", "0B0C1A", "2E2B52"}, {"1F4E5F", "081A21", "17404E"},
      {"5C2E46", "1C0D15", "4A2238"}, {"2F5D50", "0C1D18", "234A3F"},
      {"6B4A2B", "20160C", "58391F"}, {"3D3F7A", "101126", "2F3166"},
      {"7A3B2E", "24110D", "662E23"}, {"2B5A7A", "0C1B25", "204866"},
      {"4F6B2B", "17200C", "3F5720"}, {"5E3A78", "1B1124", "4C2D63"},
  };
  const std::vector<std::string> written = texts.affirmations();
  std::string base(picturesBase.value_or(kNoPicturesBase));
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::vector<WidgetAffirmationModel> list;
  for (int i = 0; i < kAffirmationCount; ++i) {
    const Colours& c = kColours[i];
    list.push_back(WidgetAffirmationModel{i + 1, written.at(i),
                                          base + "/" + affirmationPictureName(i + 1), c.color,
                                          c.colorTo, c.widgetColor});
  }
  return list;
}

MoonEvent nextFullMoon(const Sky& sky, const DemoTexts& texts) {
  const Sky::FullMoon& moon = *sky.fullMoon;
  return MoonEvent{"full-moon-" + utcLabel(moon.date), "full_moon", texts.fullMoonTitle(moon.sign),
                   moon.date};
}

}  // namespace nivora::tools::demo
