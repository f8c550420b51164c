/*
 * Holds the one vector picture service of the process and hands out its function table, or null
 * after a reported failure.
 */
#include "platform/ui/render/SvgDrawer.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace platform::ui {

Service<SvgFunctions>& svgService() {
  static Service<SvgFunctions> service("vector pictures");
  return service;
}

const SvgFunctions* svgFunctions(const char* what) {
  const Expected<const SvgFunctions*> functions = svgService().table();
  if (functions) return *functions;
  // Reached on the failure path alone; the lock keeps concurrent callers from changing the set
  // together.
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  if (reported.insert(what).second)
    std::fprintf(stderr, "error: vector pictures cannot be %s: %s\n", what,
                 functions.error().c_str());
  return nullptr;
}

}  // namespace platform::ui
