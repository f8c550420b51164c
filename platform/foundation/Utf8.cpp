#include "platform/foundation/Utf8.h"

#include <unicode/unistr.h>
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
  icu::UnicodeString text;
  UChar* units = text.getBuffer(static_cast<int32_t>(bytes.size() / 2));
  if (!units) return std::nullopt;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    const auto a = static_cast<uint8_t>(bytes[i]);
    const auto b = static_cast<uint8_t>(bytes[i + 1]);
    units[i / 2] = static_cast<UChar>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  text.releaseBuffer(static_cast<int32_t>(bytes.size() / 2));
  // toUTF8String writes U+FFFD for each unpaired surrogate.
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace platform
