#include "NivoraUI/Style/UIColorHex.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/foundation/TextCase.h"

namespace nivora {
namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An unsigned 64-bit number in hexadecimal at the start of the text: an optional 0x/0X prefix,
// then the longest run of hexadecimal digits. None when no digit can be read. A "0x" not
// followed by a digit reads as the number 0 (the "0" is a digit). A value too large for 64 bits
// saturates to the largest one.
std::optional<uint64_t> scanHexInt64(std::string_view text) {
  size_t i = 0;
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      hexDigitValue(text[2]) >= 0) {
    i = 2;
  }
  if (i >= text.size() || hexDigitValue(text[i]) < 0) return std::nullopt;
  uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const int digit = hexDigitValue(text[i]);
    if (digit < 0) break;
    if (value > (std::numeric_limits<uint64_t>::max() >> 4)) overflow = true;
    value = (value << 4) | static_cast<uint64_t>(digit);
  }
  if (overflow) return std::numeric_limits<uint64_t>::max();
  return value;
}

double component(uint64_t value, int shift) {
  return static_cast<double>((value >> shift) & 0xFF) / 255.0;
}

}  // namespace

platform::ui::ColorValue UIColorFromHex(std::string_view hex, double alpha) {
  constexpr platform::ui::ColorValue kTransparentBlack{0, 0, 0, 0};

  std::string cleaned = platform::trimmingWhitespaceAndNewlines(hex);
  std::erase(cleaned, '#');

  // Length in user-perceived characters, as the platform's string counts them: a digit followed
  // by a combining mark is one character, not two.
  const size_t length = platform::graphemeClusterCount(cleaned, 9);
  if (length != 6 && length != 8) return kTransparentBlack;

  const auto value = scanHexInt64(cleaned);
  if (!value) return kTransparentBlack;

  return {component(*value, 16), component(*value, 8), component(*value, 0),
          length == 8 ? component(*value, 24) : alpha};
}

}  // namespace nivora
