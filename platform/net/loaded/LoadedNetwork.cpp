// The network provider of programs that load the network stack on first use: the module
// nivora_network beside the binary, started with the program's services.
#include "platform/foundation/LoadableModule.h"
#include "platform/net/Network.h"

namespace platform {
namespace {

Expected<const NetworkFunctions*> loadNetwork() {
  Expected<const void*> table = startModule("nivora_network", &programNetworkHost());
  if (!table) return Error{table.error()};
  return static_cast<const NetworkFunctions*>(*table);
}

[[maybe_unused]] const bool provided = networkService().provide(&loadNetwork);

}  // namespace
}  // namespace platform
