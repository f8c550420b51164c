#include "platform/foundation/TextCase.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace platform {
namespace {

// ICU string lengths are int32_t; longer texts are cut at that length rather than wrapped.
icu::UnicodeString fromUtf8(std::string_view utf8) {
  const auto length = static_cast<int32_t>(std::min<size_t>(utf8.size(), INT32_MAX));
  // fromUTF8 replaces each ill-formed sequence with U+FFFD.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), length));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool isWhitespaceOrNewline(UChar32 c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  const auto type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

}  // namespace

std::string uppercased(std::string_view utf8) {
  auto text = fromUtf8(utf8);
  return toUtf8(text.toUpper(icu::Locale::getRoot()));
}

std::string lowercased(std::string_view utf8) {
  auto text = fromUtf8(utf8);
  return toUtf8(text.toLower(icu::Locale::getRoot()));
}

std::vector<std::string> graphemeClusters(std::string_view utf8) {
  const auto text = fromUtf8(utf8);
  std::vector<std::string> clusters;
  if (text.isEmpty()) return clusters;

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !breaks) {
    // Without the break rules (missing ICU data) the best orderly answer is one per code point.
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
      clusters.push_back(toUtf8(text.tempSubStringBetween(i, text.moveIndex32(i, 1))));
    }
    return clusters;
  }
  breaks->setText(text);
  int32_t start = breaks->first();
  for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
       start = end, end = breaks->next()) {
    clusters.push_back(toUtf8(text.tempSubStringBetween(start, end)));
  }
  return clusters;
}

std::string trimmingWhitespaceAndNewlines(std::string_view utf8) {
  const auto text = fromUtf8(utf8);
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end && isWhitespaceOrNewline(text.char32At(start))) {
    start = text.moveIndex32(start, 1);
  }
  while (end > start) {
    const int32_t previous = text.moveIndex32(end, -1);
    if (!isWhitespaceOrNewline(text.char32At(previous))) break;
    end = previous;
  }
  return toUtf8(text.tempSubStringBetween(start, end));
}

}  // namespace platform
