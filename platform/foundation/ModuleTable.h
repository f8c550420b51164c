#pragma once
// The typed ends of a module's start (LoadableModule.h): the program's loader takes the module's
// table as the stack's own type, and the stack keeps the services table it was started with.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Expected.h"
#include "platform/foundation/LoadableModule.h"

namespace platform {

// Module `name` started with `host`, its table read as `Table`; the reason when it cannot be.
template <typename Table, typename Host>
Expected<const Table*> startModuleTable(std::string_view name, const Host& host) {
  Expected<const void*> table = startModule(name, &host);
  if (!table) return Error{table.error()};
  return static_cast<const Table*>(*table);
}

// The services table a stack was started with. The first start wins; a later one with another
// table changes nothing. Safe from any thread.
template <typename Host>
class StartedHost {
 public:
  // `message` is what the stack says when its code runs before any start, a fault of the build.
  explicit constexpr StartedHost(const char* message) : message_(message) {}

  void start(const Host& host) {
    const Host* none = nullptr;
    host_.compare_exchange_strong(none, &host);
  }

  const Host& get() const {
    const Host* host = host_.load();
    if (host == nullptr) {
      std::fprintf(stderr, "%s\n", message_);
      std::abort();
    }
    return *host;
  }

 private:
  const char* message_;
  std::atomic<const Host*> host_{nullptr};
};

}  // namespace platform
