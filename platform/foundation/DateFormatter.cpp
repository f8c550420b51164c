#include "platform/foundation/DateFormatter.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/foundation/internal/CivilDays.h"

namespace platform {
namespace {

// Beyond this ICU's field arithmetic is not reliable (same bound as the calendar).
constexpr double kMaxAbsUnixSeconds = 4e12;

icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Whether ICU has data for a language: some locale it lists is that language. Read from the
// identifiers alone, which ICU lists in canonical form (language first, then "_"): making an
// icu::Locale of each of the ~800, or even keeping them all, costs far more. Each language is
// looked up once.
bool icuHasLanguage(const char* language) {
  static std::mutex mutex;
  static std::map<std::string, bool, std::less<>> known;
  std::lock_guard lock(mutex);
  if (const auto found = known.find(std::string_view(language)); found != known.end()) {
    return found->second;
  }
  const size_t length = std::strlen(language);
  bool listed = false;
  const int32_t count = uloc_countAvailable();
  for (int32_t i = 0; i < count && !listed; ++i) {
    const char* identifier = uloc_getAvailable(i);
    listed = identifier != nullptr && std::strncmp(identifier, language, length) == 0 &&
             std::strcspn(identifier, "_-@") == length;
  }
  if (known.size() < 256) known.emplace(language, listed);
  return listed;
}

// The ICU locale for an identifier, or the root locale when ICU has no data for its language or
// cannot even parse it. ICU itself would fall back to the process's default locale (taken from
// the environment) for an unknown language; the device's locale is the only one that counts.
icu::Locale icuLocale(const Locale& locale) {
  icu::Locale result(locale.identifier().c_str());
  if (result.isBogus() || !icuHasLanguage(result.getLanguage())) return icu::Locale::getRoot();
  return result;
}

// An ICU zone that answers with our zone's offsets, so that ICU's own (older) rules never decide
// a field. ICU still supplies the names: the identifier selects them, the daylight-saving part
// picks the standard or daylight one, and the total is what GMT-offset formats print.
class ZoneOffsets final : public icu::TimeZone {
 public:
  explicit ZoneOffsets(platform::TimeZone zone)
      : icu::TimeZone(fromUtf8(zone.identifier())), zone_(std::move(zone)) {}

  // The instant being formatted, for ICU's questions that name none (the raw offset). Set under
  // the formatter's lock; ICU formats with a copy of its calendar, which copies this too.
  void setReference(UDate unixMillis) const { reference_ = unixMillis; }

  void getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                 UErrorCode& status) const override {
    if (U_FAILURE(status)) return;
    if (!std::isfinite(date)) {
      status = U_ILLEGAL_ARGUMENT_ERROR;
      return;
    }
    double unixSeconds = std::floor(date / 1000.0);
    if (local) {
      const double wall =
          std::clamp(unixSeconds, -kMaxAbsUnixSeconds * 1.1, kMaxAbsUnixSeconds * 1.1);
      unixSeconds = static_cast<double>(zone_.unixSecondsOfWallTime(static_cast<int64_t>(wall)));
    }
    const Date instant = Date::fromUnix(unixSeconds);
    const int total = zone_.secondsFromGMT(instant);
    const int dst = zone_.daylightSavingSeconds(instant);
    rawOffset = (total - dst) * 1000;
    dstOffset = dst * 1000;
  }

  int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                    int32_t millis, UErrorCode& status) const override {
    return getOffset(era, year, month, day, dayOfWeek, millis, 0, status);
  }

  // The wall time of a Gregorian date (ICU's legacy form: month 0-based, era 0 = BC).
  int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t /*dayOfWeek*/,
                    int32_t millis, int32_t /*monthLength*/, UErrorCode& status) const override {
    if (U_FAILURE(status)) return 0;
    const int64_t extendedYear = era == 0 ? 1 - int64_t{year} : year;
    const double wallMillis =
        static_cast<double>(foundation_internal::gregorianDays(extendedYear, month + 1, day)) *
            86400000.0 +
        millis;
    int32_t raw = 0;
    int32_t dst = 0;
    getOffset(wallMillis, true, raw, dst, status);
    return raw + dst;
  }

  void setRawOffset(int32_t) override {}  // the database decides
  int32_t getRawOffset() const override {
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    getOffset(reference_, false, raw, dst, status);
    return raw;
  }
  UBool useDaylightTime() const override {
    UErrorCode status = U_ZERO_ERROR;
    return inDaylightTime(reference_, status);
  }
  UBool inDaylightTime(UDate date, UErrorCode& status) const override {
    int32_t raw = 0;
    int32_t dst = 0;
    getOffset(date, false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
  }
  UBool hasSameRules(const icu::TimeZone& other) const override {
    const auto* same = dynamic_cast<const ZoneOffsets*>(&other);
    return same && same->zone_ == zone_;
  }
  ZoneOffsets* clone() const override { return new ZoneOffsets(*this); }
  UClassID getDynamicClassID() const override {
    static char classId = 0;  // its address identifies the class
    return &classId;
  }

 private:
  platform::TimeZone zone_;
  mutable UDate reference_ = 0;
};

// The formatter for the locale, or for the root locale when ICU refuses that one.
std::unique_ptr<icu::SimpleDateFormat> makeFormat(const icu::UnicodeString& pattern,
                                                  const icu::Locale& locale, const TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  // Whatever calendar the locale prefers (Buddhist, Islamic...), the pattern reads Gregorian: the
  // formatter is made with that calendar and its names, and given our zone.
  icu::Locale gregorian(locale);
  gregorian.setKeywordValue("calendar", "gregorian", status);
  if (U_FAILURE(status)) return nullptr;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, gregorian, status);
  if (U_FAILURE(status)) return nullptr;
  format->adoptTimeZone(new ZoneOffsets(zone));
  return format;
}

// The locale's best pattern for the skeleton, asking ICU afresh.
std::optional<std::string> bestPattern(std::string_view skeletonTemplate, const Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
  if (U_FAILURE(status) || !generator) {
    status = U_ZERO_ERROR;
    generator.reset(icu::DateTimePatternGenerator::createInstance(icu::Locale::getRoot(), status));
  }
  if (U_FAILURE(status) || !generator) return std::nullopt;
  const icu::UnicodeString pattern = generator->getBestPattern(fromUtf8(skeletonTemplate), status);
  if (U_FAILURE(status) || pattern.isEmpty()) return std::nullopt;
  return toUtf8(pattern);
}

// Made once per process and shared by every caller that asks again, under a lock. The number
// kept is bounded: past it the cache starts over (values already handed out stay valid).
template <class Key, class Value>
class ProcessCache {
 public:
  template <class Make>
  Value get(const Key& key, Make make) {
    std::lock_guard lock(mutex_);
    if (auto found = values_.find(key); found != values_.end()) return found->second;
    if (values_.size() >= kMaxEntries) values_.clear();
    return values_.emplace(key, make()).first->second;
  }

 private:
  static constexpr size_t kMaxEntries = 256;
  std::mutex mutex_;
  std::map<Key, Value> values_;
};

}  // namespace

struct DateFormatter::Impl {
  std::mutex mutex;  // ICU formatters change their calendar while formatting
  std::unique_ptr<icu::SimpleDateFormat> format;  // null only when ICU fails altogether
};

DateFormatter::DateFormatter(std::string pattern, Locale locale, TimeZone zone)
    : pattern_(std::move(pattern)), locale_(std::move(locale)), zone_(std::move(zone)) {
  // A formatter depends on nothing but these three (zones with one identifier have the same
  // offsets), so every formatter of the process with the same ones shares a single ICU one.
  using Key = std::tuple<std::string, std::string, std::string>;
  static ProcessCache<Key, std::shared_ptr<Impl>> formatters;
  impl_ = formatters.get(Key{pattern_, locale_.identifier(), zone_.identifier()}, [this] {
    auto impl = std::make_shared<Impl>();
    const icu::UnicodeString text = fromUtf8(pattern_);
    impl->format = makeFormat(text, icuLocale(locale_), zone_);
    if (!impl->format) impl->format = makeFormat(text, icu::Locale::getRoot(), zone_);
    return impl;
  });
}

std::string DateFormatter::string(Date date) const {
  const double seconds = date.secondsSinceReferenceDate;
  if (!impl_->format || !std::isfinite(seconds) || std::fabs(seconds) > kMaxAbsUnixSeconds) {
    return "";
  }
  // Whole seconds and the milliseconds of the fraction apart, so that rounding in the sum can
  // never carry into the next second.
  const double whole = std::floor(seconds);
  const double unixMillis =
      (whole + Date::kReferenceToUnixEpoch) * 1000.0 + std::floor((seconds - whole) * 1000.0);
  icu::UnicodeString out;
  icu::FieldPosition position;
  UErrorCode status = U_ZERO_ERROR;
  {
    std::lock_guard lock(impl_->mutex);
    if (const auto* zone =
            dynamic_cast<const ZoneOffsets*>(&impl_->format->getCalendar()->getTimeZone())) {
      zone->setReference(unixMillis);
    }
    impl_->format->format(unixMillis, out, position, status);
  }
  if (U_FAILURE(status)) return "";
  return toUtf8(out);
}

std::optional<std::string> localizedDatePattern(std::string_view skeletonTemplate,
                                                const Locale& locale) {
  if (skeletonTemplate.empty()) return std::nullopt;
  // The pattern generator reads much of the locale's data; each answer is worked out once.
  using Key = std::pair<std::string, std::string>;
  static ProcessCache<Key, std::optional<std::string>> patterns;
  return patterns.get(Key{std::string(skeletonTemplate), locale.identifier()},
                      [&] { return bestPattern(skeletonTemplate, locale); });
}

}  // namespace platform
