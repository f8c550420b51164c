#include "platform/foundation/Base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace platform {

std::string base64Encoded(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  // OpenSSL counts in int: long input goes in slices of whole 3-byte groups.
  constexpr size_t kSlice = 3 * 1024 * 1024;
  for (size_t at = 0; at < bytes.size(); at += kSlice) {
    const size_t length = std::min(kSlice, bytes.size() - at);
    const size_t start = text.size();
    text.resize(start + (length + 2) / 3 * 4 + 1);  // EVP_EncodeBlock ends with a NUL
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + start),
                                        reinterpret_cast<const unsigned char*>(bytes.data() + at),
                                        static_cast<int>(length));
    text.resize(start + static_cast<size_t>(written));
  }
  return text;
}

}  // namespace platform
