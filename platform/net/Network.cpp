#include "platform/net/Network.h"

namespace platform {

const NetworkHost& programNetworkHost() {
  static const NetworkHost host{.currentCancellation = &CancellationToken::current};
  return host;
}

Service<NetworkFunctions>& networkService() {
  static Service<NetworkFunctions> service("the network");
  return service;
}

Expected<const NetworkFunctions*> network() { return networkService().table(); }

Expected<std::string> sha256Hex(std::string_view bytes) {
  const Expected<const NetworkFunctions*> functions = network();
  if (!functions) return Error{functions.error()};
  return (*functions)->sha256Hex(bytes);
}

}  // namespace platform
