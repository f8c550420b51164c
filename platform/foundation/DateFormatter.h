#pragma once
// Formatting instants as text with a fixed pattern (ICU date-format patterns, e.g. "yyyy-MM-dd",
// "EEEE", "MMMM d") in a locale and a time zone, always on the Gregorian calendar. A locale whose
// language has no locale data (or an identifier that is not one) formats as the root locale,
// never as the process's environment locale. The zone's offsets, and so every local field, are
// TimeZone's (the OS zone database); ICU supplies the locale data, names and patterns, and zone
// names follow the standard or daylight time TimeZone reports. All formatters of the process with
// the same pattern, locale and zone share one ICU formatter, made once; safe from any thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace platform {

class DateFormatter {
 public:
  DateFormatter(std::string pattern, Locale locale, TimeZone zone);

  const std::string& pattern() const { return pattern_; }
  const Locale& locale() const { return locale_; }
  const TimeZone& timeZone() const { return zone_; }

  // The instant in UTF-8, with the locale's names and digits. Pattern letters without a meaning
  // print nothing and an unmatched quote runs to the end, as in ICU. "" for an instant that is
  // not finite or beyond about 120 000 years from now.
  std::string string(Date date) const;

 private:
  struct Impl;  // the ICU formatter
  std::string pattern_;
  Locale locale_;
  TimeZone zone_;
  std::shared_ptr<Impl> impl_;
};

// The locale's best pattern for a skeleton of fields in any order ("MMMMd" gives "MMMM d" in
// English, "d MMMM" in French, "M月d日" in Japanese). None when the locale data gives no
// pattern (an empty or unusable skeleton).
std::optional<std::string> localizedDatePattern(std::string_view skeletonTemplate,
                                                const Locale& locale);

}  // namespace platform
