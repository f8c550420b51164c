#pragma once
// The network stack's side of Network.h: its table of functions, started with the program's
// services, for programs that link the stack in (linked/LinkedNetwork.cpp) and for the module
// that carries it (module/NetworkModule.cpp).

#include <memory>

#include "platform/net/Network.h"

namespace platform {

// Records the program's services and gives the stack's table. Started again, it keeps the first
// services.
const NetworkFunctions& startNetwork(const NetworkHost& host);

// The services the stack was started with; for the stack's own code, which runs only once it
// has been started.
const NetworkHost& networkHost();

// The process's client over libcurl.
std::shared_ptr<HTTPClient> curlHTTPClient();

}  // namespace platform
