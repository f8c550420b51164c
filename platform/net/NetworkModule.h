#pragma once
// The network module: the HTTP client on libcurl and SHA-256 digests on OpenSSL, for programs
// that load those libraries only when a request first needs them (see LoadableModule.h). Such a
// program links platform/net/loaded/ in, which answers HTTPClient::shared() and sha256Hex() from
// the module.

#include <memory>
#include <string>
#include <string_view>

#include "platform/net/HTTPClient.h"

namespace platform {

struct NetworkFunctions {
  std::shared_ptr<HTTPClient> (*httpClient)();
  std::string (*sha256Hex)(std::string_view bytes);
};

}  // namespace platform
