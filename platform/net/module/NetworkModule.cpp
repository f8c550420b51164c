// The network module's entry: the stack it carries, started with the services of the program
// that loads it.
#include "platform/net/curl/NetworkStack.h"

extern "C" [[gnu::visibility("default")]] const void* nivora_module_start(const void* host) {
  return &platform::startNetwork(*static_cast<const platform::NetworkHost*>(host));
}
