// Capitalisation runs on displayed texts from string tables and stored records. Checks, for any
// bytes:
// - both functions give well-formed UTF-8 and keep every space (case mapping never makes or
//   removes one);
// - on ASCII text (where a character is a byte, except that "\r\n" is one) the results equal a
//   plain reading of the documented rules.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "NivoraUI/Style/StringCase.h"
#include "fuzz/FuzzCheck.h"

namespace {

using nivora::everyWordUpperCase;
using nivora::uppercasedFirst;
using nivora::fuzz::isWellFormedUtf8;
using nivora::fuzz::printable;

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

size_t asciiCharacters(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i, ++count)
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  return count;
}

std::string asciiUppercasedFirst(std::string_view text) {
  std::string out;
  for (const char c : text) out += asciiLower(c);
  if (!out.empty()) out[0] = asciiUpper(out[0]);
  return out;
}

std::string asciiEveryWordUpperCase(std::string_view text) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t space = text.find(' ', start);
    const std::string_view word = text.substr(start, space - start);
    if (asciiCharacters(word) > 2) {
      out += asciiUppercasedFirst(word);
    } else {
      for (const char c : word) out += asciiLower(c);
    }
    if (space == std::string_view::npos) break;
    out += ' ';
    start = space + 1;
  }
  return out;
}

size_t spaces(std::string_view text) { return std::count(text.begin(), text.end(), ' '); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string first = uppercasedFirst(text);
  const std::string words = everyWordUpperCase(text);

  FUZZ_CHECK(isWellFormedUtf8(first), "uppercasedFirst gave bad UTF-8 for " + printable(text));
  FUZZ_CHECK(isWellFormedUtf8(words), "everyWordUpperCase gave bad UTF-8 for " + printable(text));
  FUZZ_CHECK(spaces(first) == spaces(text),
             "uppercasedFirst changed the spaces of " + printable(text));
  FUZZ_CHECK(spaces(words) == spaces(text),
             "everyWordUpperCase changed the spaces of " + printable(text));
  FUZZ_CHECK(text.empty() == first.empty() && text.empty() == words.empty(),
             "empty result for " + printable(text));

  if (isAscii(text)) {
    FUZZ_CHECK(first == asciiUppercasedFirst(text),
               "uppercasedFirst(" + printable(text) + ") = " + printable(first));
    FUZZ_CHECK(words == asciiEveryWordUpperCase(text),
               "everyWordUpperCase(" + printable(text) + ") = " + printable(words));
  }
  return 0;
}
