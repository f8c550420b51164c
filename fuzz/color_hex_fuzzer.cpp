// Colours written as hexadecimal text come from view literals and from colour fields of stored
// records. Checks, for any bytes and three caller alphas:
// - every component is within 0...1; red, green and blue (and alpha when the text has one) are
//   whole multiples of 1/255; an unreadable text gives exactly transparent black;
// - white space and line breaks added around the text change nothing;
// - on ASCII text the result equals a plain reading of the documented rules.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "NivoraUI/Style/UIColorHex.h"
#include "fuzz/FuzzCheck.h"

namespace {

using nivora::UIColorFromHex;
using nivora::fuzz::printable;
using platform::ui::ColorValue;

bool inUnitRange(double v) { return v >= 0.0 && v <= 1.0; }

bool isByteFraction(double v) {
  const double scaled = v * 255.0;
  return std::fabs(scaled - std::round(scaled)) < 1e-9;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The documented rules on ASCII text, where a character is a byte except that "\r\n" is one.
std::optional<ColorValue> asciiReading(std::string_view text, double alpha) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::string cleaned;
  for (const char c : text)
    if (c != '#') cleaned += c;
  size_t characters = 0;
  for (size_t i = 0; i < cleaned.size(); ++i, ++characters)
    if (cleaned[i] == '\r' && i + 1 < cleaned.size() && cleaned[i + 1] == '\n') ++i;
  if (characters != 6 && characters != 8) return ColorValue{0, 0, 0, 0};

  size_t i = 0;
  if (cleaned.size() >= 3 && cleaned[0] == '0' && (cleaned[1] == 'x' || cleaned[1] == 'X') &&
      hexDigit(cleaned[2]) >= 0)
    i = 2;
  if (i >= cleaned.size() || hexDigit(cleaned[i]) < 0) return ColorValue{0, 0, 0, 0};
  uint64_t value = 0;  // at most eight digits: no overflow
  for (; i < cleaned.size() && hexDigit(cleaned[i]) >= 0; ++i)
    value = value * 16 + hexDigit(cleaned[i]);
  const auto byte = [&](int shift) { return static_cast<double>(value >> shift & 0xFF) / 255.0; };
  return ColorValue{byte(16), byte(8), byte(0), characters == 8 ? byte(24) : alpha};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const double alpha : {0.0, 0.37, 1.0}) {
    const ColorValue color = UIColorFromHex(text, alpha);
    const auto what = [&] { return printable(text) + " with alpha " + std::to_string(alpha); };
    FUZZ_CHECK(inUnitRange(color.red) && inUnitRange(color.green) && inUnitRange(color.blue) &&
                   inUnitRange(color.alpha),
               "component outside 0...1: " + what());
    FUZZ_CHECK(
        isByteFraction(color.red) && isByteFraction(color.green) && isByteFraction(color.blue),
        "component not a multiple of 1/255: " + what());
    FUZZ_CHECK(color.alpha == alpha || isByteFraction(color.alpha),
               "alpha from nowhere: " + what());

    const ColorValue padded = UIColorFromHex(" \t\u3000" + std::string(text) + "\r\n\u2028", alpha);
    FUZZ_CHECK(padded == color, "surrounding white space changed the colour: " + what());

    if (const auto expected = asciiReading(text, alpha))
      FUZZ_CHECK(color == *expected, "differs from the documented reading: " + what());
  }
  return 0;
}
