// ISO-8601 texts arrive on command lines (--now) and in pushed payloads; the printer writes every
// date of the hosts' output. Checks, for any bytes read as text:
// - whatever parses is finite, prints (unless outside the years 0000-9999) in the canonical
//   shape "YYYY-MM-DDTHH:MM:SS[.fff]Z", and the printed text parses back to the same instant
//   within rounding to the millisecond and prints again to the same text;
// - a text already in the canonical shape prints back unchanged;
// - " " for "T", "," for "." and "+00:00" / "-0000" for "Z" read as the same instant.
// The first eight bytes, read as a number, also drive the printer: any double, and an instant in
// whole milliseconds inside the printable range, must print and read back.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Date.h"

namespace {

using nivora::fuzz::printable;
using platform::Date;
using platform::parseISO8601;
using platform::toISO8601;

constexpr double kFirstPrintable = -62167219200.0;   // 0000-01-01T00:00:00Z, Unix seconds
constexpr double kLastPrintable = 253402300799.999;  // 9999-12-31T23:59:59.999Z
constexpr double kEndOfYear9999 = 253402300800.0;
// Printing rounds to the millisecond; the rest is the error of doubles near the year 9999.
constexpr double kRoundTripTolerance = 0.0005 + 0.0001;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool hasCanonicalShape(std::string_view s) {
  static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd";
  if (s.size() < kPattern.size() + 1 || s.back() != 'Z') return false;
  for (size_t i = 0; i < kPattern.size(); ++i) {
    if (kPattern[i] == 'd' ? !isDigit(s[i]) : s[i] != kPattern[i]) return false;
  }
  const std::string_view fraction = s.substr(kPattern.size(), s.size() - kPattern.size() - 1);
  if (fraction.empty()) return true;
  if (fraction.size() < 2 || fraction.size() > 4 || fraction[0] != '.' || fraction.back() == '0')
    return false;
  for (const char c : fraction.substr(1))
    if (!isDigit(c)) return false;
  return true;
}

// Prints `date` and checks the text against the printable range, the shape and the round trip.
void checkPrints(Date date, std::string_view origin) {
  const std::string printed = toISO8601(date);
  const double unix = date.unixSeconds();
  if (!std::isfinite(unix) || unix < kFirstPrintable || unix >= kEndOfYear9999) {
    FUZZ_CHECK(printed.empty(), "printed an instant outside 0000-9999: " + printed);
    return;
  }
  if (unix <= kLastPrintable) FUZZ_CHECK(!printed.empty(), "no text for " + std::string(origin));
  if (printed.empty()) return;
  FUZZ_CHECK(hasCanonicalShape(printed), "not canonical: " + printed);
  const std::optional<Date> reread = parseISO8601(printed);
  FUZZ_CHECK(reread.has_value(), "printed text does not parse: " + printed);
  FUZZ_CHECK(std::fabs(reread->secondsSince(date)) <= kRoundTripTolerance,
             printed + " reads back " + std::to_string(reread->secondsSince(date)) + " s away");
  FUZZ_CHECK(toISO8601(*reread) == printed, printed + " prints again as " + toISO8601(*reread));
}

void checkSameInstant(const std::string& variant, Date expected, std::string_view original) {
  const std::optional<Date> parsed = parseISO8601(variant);
  FUZZ_CHECK(parsed && *parsed == expected,
             printable(variant) + " reads differently from " + printable(original));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const std::optional<Date> date = parseISO8601(text)) {
    FUZZ_CHECK(std::isfinite(date->secondsSinceReferenceDate), "not finite: " + printable(text));
    checkPrints(*date, text);
    if (hasCanonicalShape(text))
      FUZZ_CHECK(toISO8601(*date) == text, printable(text) + " prints as " + toISO8601(*date));

    std::string variant(text);
    if (variant[10] == ' ') variant[10] = 'T';
    if (variant.size() > 19 && variant[19] == ',') variant[19] = '.';
    checkSameInstant(variant, *date, text);
    if (text.back() == 'Z') {
      const std::string base(text.substr(0, text.size() - 1));
      checkSameInstant(base + "+00:00", *date, text);
      checkSameInstant(base + "-0000", *date, text);
    }
  }

  uint64_t bits = 0;
  std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  checkPrints(Date{std::bit_cast<double>(bits)}, "a double from the input");
  // Whole milliseconds spread over the printable range.
  const auto firstMillis = static_cast<int64_t>(kFirstPrintable) * 1000;
  const auto span =
      static_cast<uint64_t>(static_cast<int64_t>(kEndOfYear9999) * 1000 - firstMillis);
  const auto millis = firstMillis + static_cast<int64_t>(bits % span);
  const Date exact = Date::fromUnix(static_cast<double>(millis) / 1000.0);
  checkPrints(exact, "whole milliseconds " + std::to_string(millis));
  return 0;
}
