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

// Appends one code point; surrogates and values above U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, uint32_t codePoint);

// UTF-16 code units (in the byte order given) to UTF-8; an unpaired surrogate becomes U+FFFD.
// None for an odd number of bytes (or more than INT32_MAX units).
std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace platform
