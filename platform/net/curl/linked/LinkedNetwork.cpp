// The network provider of programs that link the network stack in (platform_network_linked).
#include "platform/net/curl/NetworkStack.h"

namespace platform {
namespace {

Expected<const NetworkFunctions*> linkedNetwork() { return &startNetwork(programNetworkHost()); }

[[maybe_unused]] const bool provided = networkService().provide(&linkedNetwork);

}  // namespace
}  // namespace platform
