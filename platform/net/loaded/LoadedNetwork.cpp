// HTTPClient::shared() and sha256Hex() for programs that load the network module on first use.
// The module takes cancellation and URLs from the program (one copy of each); the program links
// this file in full and exports its platform symbols for that.
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "platform/crypto/Sha256.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/foundation/URL.h"
#include "platform/net/Cancellation.h"
#include "platform/net/NetworkModule.h"

namespace platform {
namespace {

// What the module calls in the program: naming them here keeps them linked in.
[[gnu::used]] const auto kCurrentToken = &CancellationToken::current;
[[gnu::used]] const auto kIsCancelled = &CancellationToken::isCancelled;
[[gnu::used]] const auto kHost = &URL::host;

// The module's table. A program built with the module beside it that cannot load it is broken as
// installed: it says why and stops as any command that cannot serve does. (Its callers have no
// room for an error: a digest or a client, asked for on any thread.) It stops with _Exit: the
// caller may be a worker thread, and running exit-time destructors under the main thread's feet
// would race it; a half-written answer is not flushed either.
const NetworkFunctions& network() {
  static const NetworkFunctions* functions = [] {
    Expected<void*> entry = moduleEntry("nivora_network", "nivora_network_functions");
    if (!entry) {
      std::_Exit(
          reportFailure(std::cerr, program_invocation_short_name, kCannotServe, entry.error()));
    }
    using Entry = const NetworkFunctions* (*)();
    return reinterpret_cast<Entry>(*entry)();
  }();
  return *functions;
}

}  // namespace

std::shared_ptr<HTTPClient> HTTPClient::shared() { return network().httpClient(); }

std::string sha256Hex(std::string_view bytes) { return network().sha256Hex(bytes); }

}  // namespace platform
