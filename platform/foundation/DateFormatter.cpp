#include "platform/foundation/DateFormatter.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <mutex>
#include <set>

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

// The ICU locale for an identifier, or the root locale when ICU has no data for its language or
// cannot even parse it. ICU itself would fall back to the process's default locale (taken from
// the environment) for an unknown language; the device's locale is the only one that counts.
icu::Locale icuLocale(const Locale& locale) {
  static const std::set<std::string> kLanguages = [] {
    std::set<std::string> languages;
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) languages.insert(available[i].getLanguage());
    return languages;
  }();
  icu::Locale result(locale.identifier().c_str());
  if (result.isBogus() || kLanguages.count(result.getLanguage()) == 0) {
    return icu::Locale::getRoot();
  }
  return result;
}

// The formatter for the locale, or for the root locale when ICU refuses that one.
std::unique_ptr<icu::SimpleDateFormat> makeFormat(const icu::UnicodeString& pattern,
                                                  const icu::Locale& locale, const TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  // Whatever calendar the locale prefers (Buddhist, Islamic...), the pattern reads Gregorian.
  auto calendar = std::make_unique<icu::GregorianCalendar>(
      icu::TimeZone::createTimeZone(fromUtf8(zone.identifier())), locale, status);
  if (U_FAILURE(status)) return nullptr;
  format->adoptCalendar(calendar.release());
  return format;
}

}  // namespace

struct DateFormatter::Impl {
  std::mutex mutex;  // ICU formatters change their calendar while formatting
  std::unique_ptr<icu::SimpleDateFormat> format;  // null only when ICU fails altogether
};

DateFormatter::DateFormatter(std::string pattern, Locale locale, TimeZone zone)
    : pattern_(std::move(pattern)),
      locale_(std::move(locale)),
      zone_(std::move(zone)),
      impl_(std::make_shared<Impl>()) {
  const icu::UnicodeString text = fromUtf8(pattern_);
  impl_->format = makeFormat(text, icuLocale(locale_), zone_);
  if (!impl_->format) impl_->format = makeFormat(text, icu::Locale::getRoot(), zone_);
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
    impl_->format->format(unixMillis, out, position, status);
  }
  if (U_FAILURE(status)) return "";
  return toUtf8(out);
}

std::optional<std::string> localizedDatePattern(std::string_view skeletonTemplate,
                                                const Locale& locale) {
  if (skeletonTemplate.empty()) return std::nullopt;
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

}  // namespace platform
