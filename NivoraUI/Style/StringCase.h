#pragma once
// Capitalisation of displayed words. A "character" here is a user-perceived character (a
// grapheme cluster: "e\u0301" or a flag is one); case mapping is full Unicode, locale-independent.
// Pure functions; ill-formed UTF-8 is read with U+FFFD in place of bad bytes.

#include <string>
#include <string_view>

namespace nivora {

// The first character upper-cased (it may grow: "ß" gives "SS") followed by the rest lower-cased:
// "new MOON" gives "New moon". The empty text gives the empty text.
std::string uppercasedFirst(std::string_view text);

// Each word between single spaces " " gets uppercasedFirst when it has more than 2 characters
// and is lower-cased otherwise: "THE moon OF aries" gives "The Moon of Aries". Every space is
// kept (two in a row leave an empty word between them); other white space does not separate.
std::string everyWordUpperCase(std::string_view text);

}  // namespace nivora
