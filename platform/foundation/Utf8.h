#pragma once
// UTF-8 checks and encoding shared by the parsers of outside text.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool isValidUtf8(std::string_view bytes);

// Appends one code point; surrogates and values above U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace platform
