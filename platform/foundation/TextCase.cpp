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

namespace {

// Calls `each(start, end)` for the user-perceived characters of `text` in order, until it returns
// false.
template <typename Each>
void forEachCharacter(const icu::UnicodeString& text, Each&& each) {
  if (text.isEmpty()) return;
  // One iterator per thread: making one loads and clones its rules, which costs far more than
  // breaking a short text, and the widgets break every label they draw.
  thread_local const std::unique_ptr<icu::BreakIterator> breaks = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  if (!breaks) {
    // Without the break rules (missing ICU data) the best orderly answer is one per code point.
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
      if (!each(i, text.moveIndex32(i, 1))) return;
    }
    return;
  }
  breaks->setText(text);
  int32_t start = breaks->first();
  for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
       start = end, end = breaks->next()) {
    if (!each(start, end)) return;
  }
}

}  // namespace

std::vector<std::string> graphemeClusters(std::string_view utf8) {
  const auto text = fromUtf8(utf8);
  std::vector<std::string> clusters;
  forEachCharacter(text, [&](int32_t start, int32_t end) {
    clusters.push_back(toUtf8(text.tempSubStringBetween(start, end)));
    return true;
  });
  return clusters;
}

size_t graphemeClusterCount(std::string_view utf8, size_t limit) {
  size_t count = 0;
  if (limit == 0) return count;
  forEachCharacter(fromUtf8(utf8), [&](int32_t, int32_t) { return ++count < limit; });
  return count;
}

std::pair<std::string, std::string> splitFirstGraphemeCluster(std::string_view utf8) {
  const auto text = fromUtf8(utf8);
  int32_t firstEnd = 0;
  forEachCharacter(text, [&](int32_t, int32_t end) {
    firstEnd = end;
    return false;
  });
  return {toUtf8(text.tempSubStringBetween(0, firstEnd)), toUtf8(text.tempSubString(firstEnd))};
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
