// The network module's one entry: the table of what it carries.
#include "platform/net/NetworkModule.h"

#include "platform/crypto/Sha256.h"

extern "C" __attribute__((visibility("default"))) const platform::NetworkFunctions*
nivora_network_functions() {
  static const platform::NetworkFunctions functions{
      .httpClient = &platform::HTTPClient::shared,
      .sha256Hex = &platform::sha256Hex,
  };
  return &functions;
}
