#pragma once
// Unicode text operations on UTF-8 strings, as the platform's string type offers them: full case
// mapping, user-perceived characters and white-space trimming.
//
// Every function takes any bytes: ill-formed UTF-8 is read with each bad sequence replaced by
// U+FFFD, so results are always well-formed UTF-8. Case mapping uses the root locale: the result
// never depends on the device locale (no Turkish dotless i, no Greek accent removal). All
// functions are pure and safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Full Unicode case mapping: a character may map to several ("ß" gives "SS", "ŉ" gives "ʼN"),
// and final sigma is handled in context when lower-casing.
std::string uppercased(std::string_view utf8);
std::string lowercased(std::string_view utf8);

// The user-perceived characters (extended grapheme clusters) in order: "e\u0301" is one,
// a flag of two regional indicators is one, an emoji joined by ZWJ is one, "\r\n" is one.
// Concatenated they give the (well-formed) text back; the empty text gives none.
std::vector<std::string> graphemeClusters(std::string_view utf8);
// How many there are, counting no further than `limit`: min(count, limit), without reading the
// text past that point.
size_t graphemeClusterCount(std::string_view utf8, size_t limit = SIZE_MAX);
// The first one and the rest (both empty for the empty text).
std::pair<std::string, std::string> splitFirstGraphemeCluster(std::string_view utf8);

// The text without the white space and line breaks at both ends: the Unicode separators
// (categories Zs, Zl, Zp), U+0009...U+000D and U+0085. Inner ones stay.
std::string trimmingWhitespaceAndNewlines(std::string_view utf8);

}  // namespace platform
