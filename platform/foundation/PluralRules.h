#pragma once
// The plural category of a whole number in a locale's language, by the locale data's plural
// rules: "one" for 1 and 21 in Russian but "many" for 11, "few" for 2 to 4 and 22 to 24, "one"
// for 1 alone in English. Lets a translation pick the noun's form for a count. Safe from any
// thread.

#include <cstdint>
#include <string>

#include "platform/foundation/Locale.h"

namespace platform {

// One of "zero", "one", "two", "few", "many" and "other" — only those the language knows; "other"
// for a language without locale data or an identifier that is not a locale.
std::string pluralCategory(int64_t number, const Locale& locale);

}  // namespace platform
