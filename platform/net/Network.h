#pragma once
// What a program needs from the network stack (the HTTP client on libcurl, SHA-256 digests on
// OpenSSL), as one table of functions, and what the stack takes from the program in turn.
// Programs that download for every request link the stack in (the build target
// platform_network_linked); the extensions that download only for some requests (the widget
// extension, the notification content extension) load it as the module nivora_network on first
// use (nivora_loads_modules). Either way callers reach
// it through network(), HTTPClient::shared() and sha256Hex() (see Service.h for how the
// program's choice is made).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Expected.h"
#include "platform/foundation/Service.h"
#include "platform/net/Cancellation.h"
#include "platform/net/HTTPClient.h"

namespace platform {

struct NetworkFunctions {
  // The process's client (see HTTPClient::shared()).
  std::shared_ptr<HTTPClient> (*httpClient)();
  // The SHA-256 digest of the bytes, as 64 lower-case hexadecimal digits.
  std::string (*sha256Hex)(std::string_view bytes);
};

// The program's state the network stack uses, handed to it when it starts, so that a module
// carries no copy of it.
struct NetworkHost {
  // The token bound to the calling thread (CancellationToken::current()).
  std::optional<CancellationToken> (*currentCancellation)();
};

// This program's services for the network stack.
const NetworkHost& programNetworkHost();

// The network functions as the program provides them; the reason when they cannot be had (the
// network module cannot be loaded). Safe from any thread.
Expected<const NetworkFunctions*> network();
Service<NetworkFunctions>& networkService();

// The SHA-256 digest of the bytes, as 64 lower-case hexadecimal digits; the reason when the
// network stack cannot be had. Safe from any thread.
Expected<std::string> sha256Hex(std::string_view bytes);

}  // namespace platform
