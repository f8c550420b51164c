#include "platform/foundation/Utf8.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <climits>

namespace platform {

size_t utf8SequenceLength(std::string_view bytes, size_t at) {
  if (at >= bytes.size()) return 0;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t end = at;
  UChar32 point = 0;
  // ICU's strict decoder: overlongs, surrogates, values above U+10FFFF and truncated sequences
  // give a negative code point.
  U8_NEXT(data, end, bytes.size(), point);
  return point < 0 ? 0 : end - at;
}

bool isValidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    if (static_cast<uint8_t>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t length = utf8SequenceLength(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || U_IS_SURROGATE(cp)) cp = 0xFFFD;
  uint8_t units[U8_MAX_LENGTH];
  size_t length = 0;
  U8_APPEND_UNSAFE(units, length, cp);
  out.append(reinterpret_cast<const char*>(units), length);
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0 || bytes.size() / 2 > INT32_MAX) return std::nullopt;
  const size_t count = bytes.size() / 2;
  const auto unit = [&](size_t i) -> uint16_t {
    const auto a = static_cast<uint8_t>(bytes[2 * i]);
    const auto b = static_cast<uint8_t>(bytes[2 * i + 1]);
    return static_cast<uint16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t u = unit(i);
    if (U16_IS_LEAD(u) && i + 1 < count && U16_IS_TRAIL(unit(i + 1))) {
      appendUtf8(out, U16_GET_SUPPLEMENTARY(u, unit(i + 1)));
      ++i;
    } else {
      appendUtf8(out, u);  // an unpaired surrogate becomes U+FFFD
    }
  }
  return out;
}

}  // namespace platform
