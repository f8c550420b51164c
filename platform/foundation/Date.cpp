#include "platform/foundation/Date.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/foundation/internal/CivilDays.h"

namespace platform {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool digits(size_t count, int& out) {
    if (pos_ + count > text_.size()) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    out = value;
    return true;
  }
  bool literal(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::optional<char> peek() const {
    return pos_ < text_.size() ? std::optional<char>(text_[pos_]) : std::nullopt;
  }
  bool atEnd() const { return pos_ == text_.size(); }
  void advance() { ++pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::string toISO8601(Date date) {
  const double unix = date.unixSeconds();
  if (!std::isfinite(unix)) return "";
  // Round to whole milliseconds first so that 59.9996 s carries into the next minute. Years
  // 0000-9999 only: what the reader accepts, far inside the 64-bit millisecond range.
  const double totalMillis = std::round(unix * 1000.0);
  if (totalMillis < -62167219200000.0 || totalMillis > 253402300799999.0) return "";
  const auto millis = static_cast<int64_t>(totalMillis);
  int64_t seconds = millis / 1000;
  int64_t fraction = millis % 1000;
  if (fraction < 0) {
    fraction += 1000;
    seconds -= 1;
  }
  int64_t days = seconds / 86400;
  int64_t secondOfDay = seconds % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    days -= 1;
  }
  const foundation_internal::YearMonthDay civilDate = foundation_internal::gregorianDate(days);
  const long long y = civilDate.year;
  const auto m = static_cast<unsigned>(civilDate.month);
  const auto d = static_cast<unsigned>(civilDate.day);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                static_cast<long long>(y), m, d, static_cast<long long>(secondOfDay / 3600),
                static_cast<long long>(secondOfDay / 60 % 60),
                static_cast<long long>(secondOfDay % 60));
  std::string out = buffer;
  if (fraction != 0) {
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%03lld", static_cast<long long>(fraction));
    std::string f = frac;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  out += 'Z';
  return out;
}

std::optional<Date> parseISO8601(std::string_view text) {
  Reader r(text);
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!r.digits(4, year) || !r.literal('-') || !r.digits(2, month) || !r.literal('-') ||
      !r.digits(2, day))
    return std::nullopt;
  if (!r.literal('T') && !r.literal(' ')) return std::nullopt;
  if (!r.digits(2, hour) || !r.literal(':') || !r.digits(2, minute) || !r.literal(':') ||
      !r.digits(2, second))
    return std::nullopt;
  double fraction = 0;
  if (r.literal('.') || r.literal(',')) {
    double scale = 0.1;
    bool any = false;
    while (auto c = r.peek()) {
      if (*c < '0' || *c > '9') break;
      fraction += (*c - '0') * scale;
      scale /= 10;
      any = true;
      r.advance();
    }
    if (!any) return std::nullopt;
  }
  int offsetSeconds = 0;
  if (!r.literal('Z')) {
    int sign = 0;
    if (r.literal('+')) {
      sign = 1;
    } else if (r.literal('-')) {
      sign = -1;
    } else {
      return std::nullopt;
    }
    int oh = 0;
    int om = 0;
    if (!r.digits(2, oh)) return std::nullopt;
    r.literal(':');
    if (!r.digits(2, om) || oh > 23 || om > 59) return std::nullopt;
    offsetSeconds = sign * (oh * 3600 + om * 60);
  }
  if (!r.atEnd()) return std::nullopt;
  // Four digits: the year is well inside what <chrono>'s civil calendar counts.
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  const double unix =
      static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds) +
      fraction;
  return Date::fromUnix(unix);
}

}  // namespace platform
