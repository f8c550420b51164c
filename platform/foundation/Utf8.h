#pragma once
// UTF-8 checks and encoding shared by the parsers of outside text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
// Noncharacters (U+FFFE, U+FDD0...) are well-formed and accepted.
bool isValidUtf8(std::string_view bytes);

// The length (1...4) of the strictly well-formed UTF-8 sequence that starts at bytes[at], 0 when
// the bytes there are not one (or `at` is past the end). For scanners that check as they go.
size_t utf8SequenceLength(std::string_view bytes, size_t at);

// The code points of UTF-8 text: the bytes that do not continue a sequence.
inline size_t utf8CodePointCount(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The bytes of the first `count` code points of UTF-8 text (all of it when it holds fewer).
inline size_t utf8PrefixBytes(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) return i;
  }
  return text.size();
}

// Appends one code point; surrogates and values above U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, uint32_t codePoint);

// UTF-16 code units (in the byte order given) to UTF-8; an unpaired surrogate becomes U+FFFD.
// None for an odd number of bytes (or more than INT32_MAX units).
std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace platform
