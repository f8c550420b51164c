#pragma once
// Random (version 4) universally unique identifiers, as the platform writes them.

#include <string>

namespace platform {

// A fresh identifier "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX" in upper-case hexadecimal, Y one of
// 8, 9, A, B; 122 random bits from the system's entropy source. Safe from any thread.
std::string makeUUIDString();

}  // namespace platform
