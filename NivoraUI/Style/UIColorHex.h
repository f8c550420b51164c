#pragma once
// Colour from a hexadecimal text: the one way views turn a colour written as text (a literal in
// a view, or a colour field of a stored record) into a colour.

#include <string_view>

#include "platform/ui/Color.h"

namespace nivora {

// Reads "RRGGBB" (alpha from the caller) or "AARRGGBB" (alpha from the text, the caller's is
// ignored), in either case. White space and line breaks around the text and every "#" anywhere
// in it are ignored, and an optional "0x"/"0X" prefix is accepted. Reading stops at the first
// character that is not a hexadecimal digit; the rest is ignored ("12ZZ56" reads 0x12).
// Never fails: a text that is not 6 or 8 characters long once cleaned, or that starts with no
// hexadecimal digit, gives transparent black (0, 0, 0, 0).
platform::ui::ColorValue UIColorFromHex(std::string_view hex, double alpha);

}  // namespace nivora
