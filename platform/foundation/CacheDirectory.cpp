#include "platform/foundation/CacheDirectory.h"

#include <cstdlib>
#include <string>

namespace platform {

std::filesystem::path cacheDirectory(std::string_view name) {
  std::filesystem::path base;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the environment is not written after start.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME");
             home && *home) {  // NOLINT(concurrency-mt-unsafe)
    base = std::filesystem::path(home) / ".cache";
  } else {
    return {};
  }
  return base / "nivora" / std::string(name);
}

}  // namespace platform
