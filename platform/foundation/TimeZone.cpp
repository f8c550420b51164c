#include "platform/foundation/TimeZone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/Device.h"
#include "platform/foundation/internal/CivilDays.h"
#include "platform/foundation/internal/ZoneFile.h"

namespace platform {
namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kDay = 86400;
constexpr int64_t kMaxAbsUnixSeconds = 4'000'000'000'000;  // about 126 000 years from 1970
// A zone file's listed periods are read within these years: before its first transition its first
// offset holds, after its last one the file's rule.
constexpr int64_t kListedMin = foundation_internal::gregorianDays(-32000, 1, 1) * kDay;
constexpr int64_t kListedMax = foundation_internal::gregorianDays(32000, 1, 1) * kDay;
constexpr size_t kMaxCachedZones = 4096;

// A stretch of time with one offset: [begin, end) in Unix seconds, unbounded at kMin / kMax.
struct Segment {
  int64_t begin;
  int64_t end;
  int offset;
  bool dst;  // the database's daylight-saving flag
};

// The annual rule of a POSIX TZ string, as ends a zone file ("EST5EDT,M3.2.0,M11.1.0").
struct PosixRule {
  struct Change {
    enum Kind { kJulianNoLeap, kZeroBased, kMonthWeek } kind;
    int day = 0;  // Jn: 1...365; n: 0...365; Mm.w.d: the weekday 0 (Sunday)...6
    int month = 0;
    int week = 0;         // 1...5, 5 = the last
    int time = 2 * 3600;  // local time of the change, -167...167 hours
  };
  int standardOffset = 0;  // seconds east of UTC
  bool hasDst = false;
  int dstOffset = 0;
  Change start{};  // into daylight saving, in standard time
  Change end{};    // out of it, in daylight time
};

class PosixReader {
 public:
  explicit PosixReader(std::string_view text) : text_(text) {}

  std::optional<PosixRule> read() {
    PosixRule rule;
    if (!name()) return std::nullopt;
    const auto standard = time(24);
    if (!standard) return std::nullopt;
    rule.standardOffset = -*standard;  // POSIX counts west as positive
    if (atEnd()) return rule;
    if (!name()) return std::nullopt;
    rule.hasDst = true;
    rule.dstOffset = rule.standardOffset + 3600;
    if (!atEnd() && peek() != ',') {
      const auto dst = time(24);
      if (!dst) return std::nullopt;
      rule.dstOffset = -*dst;
    }
    // Zone files always state the rule; POSIX's implementation-defined default is not guessed.
    if (!take(',')) return std::nullopt;
    const auto start = change();
    if (!start || !take(',')) return std::nullopt;
    const auto end = change();
    if (!end || !atEnd()) return std::nullopt;
    rule.start = *start;
    rule.end = *end;
    return rule;
  }

 private:
  bool atEnd() const { return pos_ == text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool name() {
    size_t length = 0;
    if (take('<')) {
      while (!atEnd() && peek() != '>') ++pos_, ++length;
      return take('>') && length >= 3;
    }
    while (std::isalpha(static_cast<unsigned char>(peek()))) ++pos_, ++length;
    return length >= 3;
  }
  std::optional<int> number(int maxDigits) {
    int value = 0;
    int digits = 0;
    while (digits < maxDigits && std::isdigit(static_cast<unsigned char>(peek()))) {
      value = value * 10 + (text_[pos_++] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
  }
  // [+-]h[h[h]][:mm[:ss]], in seconds.
  std::optional<int> time(int maxHours) {
    int sign = 1;
    if (take('-')) {
      sign = -1;
    } else {
      take('+');
    }
    const auto hours = number(3);
    if (!hours || *hours > maxHours) return std::nullopt;
    int seconds = *hours * 3600;
    if (take(':')) {
      const auto minutes = number(2);
      if (!minutes || *minutes > 59) return std::nullopt;
      seconds += *minutes * 60;
      if (take(':')) {
        const auto secs = number(2);
        if (!secs || *secs > 59) return std::nullopt;
        seconds += *secs;
      }
    }
    return sign * seconds;
  }
  std::optional<PosixRule::Change> change() {
    PosixRule::Change c;
    if (take('J')) {
      const auto n = number(3);
      if (!n || *n < 1 || *n > 365) return std::nullopt;
      c.kind = PosixRule::Change::kJulianNoLeap;
      c.day = *n;
    } else if (take('M')) {
      const auto month = number(2);
      if (!month || *month < 1 || *month > 12 || !take('.')) return std::nullopt;
      const auto week = number(1);
      if (!week || *week < 1 || *week > 5 || !take('.')) return std::nullopt;
      const auto weekday = number(1);
      if (!weekday || *weekday > 6) return std::nullopt;
      c.kind = PosixRule::Change::kMonthWeek;
      c.month = *month;
      c.week = *week;
      c.day = *weekday;
    } else {
      const auto n = number(3);
      if (!n || *n > 365) return std::nullopt;
      c.kind = PosixRule::Change::kZeroBased;
      c.day = *n;
    }
    if (take('/')) {
      const auto t = time(167);
      if (!t) return std::nullopt;
      c.time = *t;
    }
    return c;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// The local day (days since 1970-01-01) of a rule's change in a Gregorian year.
int64_t changeDay(const PosixRule::Change& c, int64_t year) {
  const int64_t january1 = foundation_internal::gregorianDays(year, 1, 1);
  switch (c.kind) {
    case PosixRule::Change::kJulianNoLeap:
      return january1 + c.day - 1 +
             (foundation_internal::gregorianLeap(year) && c.day >= 60 ? 1 : 0);
    case PosixRule::Change::kZeroBased:
      return january1 + c.day;
    case PosixRule::Change::kMonthWeek: {
      const int64_t first = foundation_internal::gregorianDays(year, c.month, 1);
      int64_t day =
          first +
          foundation_internal::floorMod(c.day - foundation_internal::weekdayOfDays(first), 7) +
          7 * (c.week - 1);
      const int64_t monthEnd = first + foundation_internal::daysInGregorianMonth(year, c.month);
      while (day >= monthEnd) day -= 7;  // week 5: the last such weekday
      return day;
    }
  }
  return january1;
}

// The rule's segment containing `t`. Its transitions repeat every year, so those of the years
// around t's bound it.
Segment ruleSegment(const PosixRule& rule, int64_t t) {
  if (!rule.hasDst) return {kMin, kMax, rule.standardOffset, false};
  struct Change {
    int64_t at;
    int64_t year;
    bool intoDst;
  };
  std::array<Change, 10> changes{};
  const int64_t year =
      foundation_internal::gregorianDate(foundation_internal::floorDiv(t, kDay)).year;
  size_t n = 0;
  for (int64_t y = year - 2; y <= year + 2; ++y) {
    changes[n++] = {changeDay(rule.start, y) * kDay + rule.start.time - rule.standardOffset, y,
                    true};
    changes[n++] = {changeDay(rule.end, y) * kDay + rule.end.time - rule.dstOffset, y, false};
  }
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    return a.at != b.at ? a.at < b.at : a.year < b.year;
  });
  size_t last = 0;  // the last change at or before t
  while (last + 1 < changes.size() && changes[last + 1].at <= t) ++last;
  const bool dst = changes[last].intoDst;
  return {changes[last].at, last + 1 < changes.size() ? changes[last + 1].at : kMax,
          dst ? rule.dstOffset : rule.standardOffset, dst};
}

// The POSIX TZ string that ends a version 2+ zone file: the rule after its last transition.
std::optional<PosixRule> zoneFileRule(const foundation_internal::ZoneFile& file) {
  const std::string& footer = file.footer();
  if (footer.empty() || footer.find('\0') != std::string::npos) return std::nullopt;
  return PosixReader(footer).read();
}

// ICU-style offsets from GMT: "GMT" then a sign and h, hh, hmm, hhmm, hmmss, hhmmss, h:mm, hh:mm,
// h:mm:ss or hh:mm:ss. In seconds east of UTC.
std::optional<int> customOffset(std::string_view id) {
  if (id.size() < 5 || (id[3] != '+' && id[3] != '-')) return std::nullopt;
  for (size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(id[i])) != "GMT"[i]) return std::nullopt;
  }
  const int sign = id[3] == '-' ? -1 : 1;
  std::string_view rest = id.substr(4);
  auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c));
    });
  };
  auto value = [](std::string_view text) {
    int v = 0;
    for (char c : text) v = v * 10 + (c - '0');
    return v;
  };
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  const size_t colon = rest.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view h = rest.substr(0, colon);
    const std::string_view tail = rest.substr(colon + 1);
    const size_t colon2 = tail.find(':');
    const std::string_view m = tail.substr(0, colon2);
    const std::string_view s = colon2 == std::string_view::npos ? "00" : tail.substr(colon2 + 1);
    if (h.size() > 2 || m.size() != 2 || s.size() != 2 || !digits(h) || !digits(m) || !digits(s)) {
      return std::nullopt;
    }
    hours = value(h);
    minutes = value(m);
    seconds = value(s);
  } else {
    if (rest.size() > 6 || !digits(rest)) return std::nullopt;
    const size_t hourDigits = rest.size() % 2 == 0 ? 2 : 1;
    hours = value(rest.substr(0, std::min(hourDigits, rest.size())));
    if (rest.size() > 2) minutes = value(rest.substr(hourDigits, 2));
    if (rest.size() > 4) seconds = value(rest.substr(hourDigits + 2, 2));
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  return sign * (hours * 3600 + minutes * 60 + seconds);
}

std::string customIdentifier(int offset) {
  if (offset == 0) return "GMT";
  const int magnitude = std::abs(offset);
  auto two = [](int v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  std::string id = std::string("GMT") + (offset < 0 ? "-" : "+") + two(magnitude / 3600) + ":" +
                   two(magnitude / 60 % 60);
  if (magnitude % 60 != 0) id += ":" + two(magnitude % 60);
  return id;
}

}  // namespace

struct TimeZone::Impl {
  // A zone of the database; none for a fixed offset.
  std::optional<foundation_internal::ZoneFile> zone;
  int fixedOffset = 0;
  int64_t lastTransition = kMax;  // where the database's list ends and `rule` takes over
  std::optional<PosixRule> rule;

  static std::shared_ptr<const Impl> fixed(int offset) {
    auto impl = std::make_shared<Impl>();
    impl->fixedOffset = offset;
    return impl;
  }

  static std::shared_ptr<const Impl> database(foundation_internal::ZoneFile zone) {
    auto impl = std::make_shared<Impl>();
    impl->zone = std::move(zone);
    const Segment last = impl->listed(kListedMax);
    if (last.begin == kMin) return impl;  // a single offset forever
    auto rule = zoneFileRule(*impl->zone);
    // The rule must continue the listed offsets; otherwise the last listed offset holds on.
    if (rule && ruleSegment(*rule, last.begin).offset == last.offset) {
      impl->lastTransition = last.begin;
      impl->rule = std::move(rule);
    }
    return impl;
  }

  // The file's listed segment at t (its first or last one beyond the years read).
  Segment listed(int64_t t) const {
    const foundation_internal::ZonePeriod period =
        zone->periodAt(std::clamp(t, kListedMin, kListedMax));
    return {period.begin <= kListedMin ? kMin : period.begin,
            period.end >= kListedMax ? kMax : period.end, period.offset, period.dst};
  }

  Segment at(int64_t t) const {
    if (!zone) return {kMin, kMax, fixedOffset, false};
    if (t < lastTransition) return listed(t);
    Segment segment = ruleSegment(*rule, t);
    segment.begin = std::max(segment.begin, lastTransition);
    return segment;
  }
};

TimeZone::TimeZone(std::string identifier, std::shared_ptr<const Impl> impl)
    : identifier_(std::move(identifier)), impl_(std::move(impl)) {}

std::optional<TimeZone> TimeZone::named(std::string_view ianaId) {
  using Found = std::pair<std::string, std::shared_ptr<const Impl>>;  // identifier, rules
  static std::mutex mutex;
  static std::unordered_map<std::string, Found> cache;  // known identifiers only
  {
    std::lock_guard lock(mutex);
    const auto it = cache.find(std::string(ianaId));
    if (it != cache.end()) return TimeZone(it->second.first, it->second.second);
  }
  const auto lookUp = [](std::string_view id) -> std::optional<Found> {
    if (id.empty() || id == "localtime" || id.find('\0') != std::string_view::npos) {
      return std::nullopt;  // "localtime" is the host's link to its own zone, not a zone's name
    }
    if (auto zone = foundation_internal::databaseZone(id)) {
      return Found{std::string(id), Impl::database(std::move(*zone))};
    }
    if (const auto offset = customOffset(id)) {
      return Found{customIdentifier(*offset), Impl::fixed(*offset)};
    }
    // Older aliases only the locale data knows: the rules are still the database's.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString canonical;
    UBool isSystemId = false;
    icu::TimeZone::getCanonicalID(
        icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<int32_t>(id.size()))),
        canonical, isSystemId, status);
    if (U_FAILURE(status) || !isSystemId) return std::nullopt;
    std::string name;
    canonical.toUTF8String(name);
    if (auto zone = foundation_internal::databaseZone(name)) {
      return Found{std::string(id), Impl::database(std::move(*zone))};
    }
    return std::nullopt;
  };
  auto found = lookUp(ianaId);
  if (!found) return std::nullopt;
  std::lock_guard lock(mutex);
  if (cache.size() >= kMaxCachedZones) cache.clear();
  cache.emplace(std::string(ianaId), *found);
  return TimeZone(std::move(found->first), std::move(found->second));
}

TimeZone TimeZone::utc() {
  static const TimeZone kUtc = TimeZone::named("UTC").value_or(TimeZone("UTC", Impl::fixed(0)));
  return kUtc;
}

TimeZone TimeZone::current() {
  if (auto zone = named(Device::timeZoneIdentifier())) return *zone;
  return utc();
}

namespace {

std::optional<int64_t> wholeUnixSeconds(Date date) {
  const double seconds = date.unixSeconds();
  if (!std::isfinite(seconds)) return std::nullopt;
  return static_cast<int64_t>(std::floor(std::clamp(
      seconds, -static_cast<double>(kMaxAbsUnixSeconds), static_cast<double>(kMaxAbsUnixSeconds))));
}

}  // namespace

int TimeZone::secondsFromGMT(Date date) const {
  const auto t = wholeUnixSeconds(date);
  return t ? impl_->at(*t).offset : 0;
}

int TimeZone::daylightSavingSeconds(Date date) const {
  const auto t = wholeUnixSeconds(date);
  if (!t) return 0;
  const Segment segment = impl_->at(*t);
  const auto previous = [&](const Segment& s) -> std::optional<Segment> {
    if (s.begin == kMin) return std::nullopt;
    return impl_->at(s.begin - 1);
  };
  const auto next = [&](const Segment& s) -> std::optional<Segment> {
    if (s.end == kMax) return std::nullopt;
    return impl_->at(s.end);
  };
  if (segment.dst) {
    // The saving is measured from the nearest standard time before (or else after) it.
    std::optional<Segment> standard = previous(segment);
    for (int i = 0; i < 4 && standard && standard->dst; ++i) standard = previous(*standard);
    if (!standard || standard->dst) standard = next(segment);
    if (!standard || standard->dst) return 3600;
    return std::max(0, segment.offset - standard->offset);  // negative: named standard time
  }
  // Standard time next to a negative saving is what people call summer time.
  for (const auto& neighbour : {previous(segment), next(segment)}) {
    if (neighbour && neighbour->dst && neighbour->offset < segment.offset) {
      return segment.offset - neighbour->offset;
    }
  }
  return 0;
}

int64_t TimeZone::unixSecondsOfWallTime(int64_t wallSeconds) const {
  // Offsets are under a day, so every instant showing that wall time lies within two days of it.
  // Segments come in time order: the first that holds the wall time holds its first occurrence;
  // the first whose local start is past it ends the gap the wall time fell in.
  const int64_t horizon = wallSeconds + 2 * kDay;
  Segment segment = impl_->at(wallSeconds - 2 * kDay);
  for (int i = 0; i < 1000; ++i) {
    const int64_t candidate = wallSeconds - segment.offset;
    if (candidate >= segment.begin && candidate < segment.end) return candidate;
    if (segment.begin != kMin && segment.begin + segment.offset > wallSeconds) {
      return segment.begin;
    }
    if (segment.end == kMax || segment.end > horizon) break;
    segment = impl_->at(segment.end);
  }
  return wallSeconds - segment.offset;
}

}  // namespace platform
