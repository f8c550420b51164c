#include "platform/foundation/LoadableModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::filesystem::path programFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

Expected<const void*> startModule(std::string_view name, const void* host) {
  ModuleStart start = nullptr;
  {
    static std::mutex mutex;
    static std::map<std::string, void*, std::less<>> loaded;
    std::lock_guard lock(mutex);
    auto it = loaded.find(name);
    if (it == loaded.end()) {
      const std::filesystem::path folder = programFolder();
      if (folder.empty())
        return Error{"cannot find the program's folder to load " + std::string(name)};
      const std::filesystem::path file = folder / ("lib" + std::string(name) + ".so");
      void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        const char* reason = dlerror();
        return Error{"cannot load " + file.string() + ": " + (reason ? reason : "unknown error")};
      }
      it = loaded.emplace(std::string(name), handle).first;
    }
    dlerror();
    start = reinterpret_cast<ModuleStart>(dlsym(it->second, kModuleStart));
  }
  if (start == nullptr) return Error{"module " + std::string(name) + " has no " + kModuleStart};
  // Outside the lock: a module may load modules of its own when it starts.
  return start(host);
}

}  // namespace platform
