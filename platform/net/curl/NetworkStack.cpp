/*
 * Keeps the host services that startNetwork receives and hands out the functions for the curl
 * client and the SHA-256 digest in one table.
 */
#include "platform/net/curl/NetworkStack.h"

#include "platform/crypto/Sha256.h"
#include "platform/foundation/ModuleTable.h"

namespace platform {
namespace {

StartedHost<NetworkHost> startedHost("the network stack runs without having been started");

}  // namespace

const NetworkHost& networkHost() { return startedHost.get(); }

const NetworkFunctions& startNetwork(const NetworkHost& host) {
  startedHost.start(host);
  // Built on the first call and shared by later ones.
  static const NetworkFunctions functions{
      .httpClient = &curlHTTPClient,
      .sha256Hex = &sha256HexDigest,
  };
  return functions;
}

}  // namespace platform
