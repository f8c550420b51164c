#pragma once
// SHA-256 digests on OpenSSL, for the network stack (programs reach them through sha256Hex() of
// platform/net/Network.h). Stateless; safe from any thread.

#include <string>
#include <string_view>

namespace platform {

// The SHA-256 digest of the bytes, as 64 lower-case hexadecimal digits.
std::string sha256HexDigest(std::string_view bytes);

}  // namespace platform
