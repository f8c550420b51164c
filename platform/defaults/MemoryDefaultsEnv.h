#pragma once
// Key-value suites held in memory, for tests: each folder names one suite, which lives as long as
// the environment. Nothing touches the disk; begin() never waits, as there is no other process.
// Thread-safety: as every DefaultsEnv.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/defaults/SuiteStorage.h"

namespace platform {

class MemoryDefaultsEnv final : public DefaultsEnv {
 public:
  MemoryDefaultsEnv() = default;
  MemoryDefaultsEnv(const MemoryDefaultsEnv&) = delete;
  MemoryDefaultsEnv& operator=(const MemoryDefaultsEnv&) = delete;

  std::shared_ptr<SuiteStorage> suite(const std::filesystem::path& folder) override;

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SuiteStorage>> suites_;
};

}  // namespace platform
