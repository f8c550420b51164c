#include "platform/defaults/SuiteStorage.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<DefaultsEnv*>& replacement() {
  static std::atomic<DefaultsEnv*> env{nullptr};
  return env;
}

}  // namespace

size_t storedSize(const PropertyListValue& value) {
  if (const auto* data = value.get<Data>()) return data->size();
  if (const auto* text = value.get<std::string>()) return text->size();
  return 0;
}

DefaultsEnv& currentDefaultsEnv() {
  DefaultsEnv* env = replacement().load();
  return env != nullptr ? *env : sqliteDefaultsEnv();
}

ScopedDefaultsEnv::ScopedDefaultsEnv(DefaultsEnv& env) : previous_(replacement().exchange(&env)) {}
ScopedDefaultsEnv::~ScopedDefaultsEnv() { replacement().store(previous_); }

}  // namespace platform
