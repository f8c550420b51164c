#include "platform/net/curl/NetworkStack.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/crypto/Sha256.h"

namespace platform {
namespace {

std::atomic<const NetworkHost*> startedHost{nullptr};

}  // namespace

const NetworkHost& networkHost() {
  const NetworkHost* host = startedHost.load();
  if (host == nullptr) {
    // Only a build that runs the stack's code without providing it gets here.
    std::fputs("the network stack runs without having been started\n", stderr);
    std::abort();
  }
  return *host;
}

const NetworkFunctions& startNetwork(const NetworkHost& host) {
  const NetworkHost* none = nullptr;
  startedHost.compare_exchange_strong(none, &host);
  static const NetworkFunctions functions{
      .httpClient = &curlHTTPClient,
      .sha256Hex = &sha256HexDigest,
  };
  return functions;
}

}  // namespace platform
