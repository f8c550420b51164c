// The network provider of programs that load the network stack on first use: the module
// nivora_network beside the binary, started with the program's services.
#include "platform/foundation/ModuleTable.h"
#include "platform/net/Network.h"

namespace platform {
namespace {

Expected<const NetworkFunctions*> loadNetwork() {
  return startModuleTable<NetworkFunctions>("nivora_network", programNetworkHost());
}

[[maybe_unused]] const bool provided = networkService().provide(&loadNetwork);

}  // namespace
}  // namespace platform
