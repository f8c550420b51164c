#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks).

#include <string>
#include <string_view>

namespace platform {

// The base64 text of the bytes: 4 characters for every 3 bytes begun, padded with "=".
std::string base64Encoded(std::string_view bytes);

}  // namespace platform
