#pragma once
// A DefaultsEnv that forwards every call to another one, except those a test chose to fail:
//
//   FaultInjectionDefaultsEnv faults(sqliteDefaultsEnv());
//   faults.fail(SuiteCall::put, FaultInjectionDefaultsEnv::diskFull());
//   ScopedDefaultsEnv scoped(faults);      // UserDefaults::open now goes through `faults`
//
// A fault is a function run in place of the call: it may return an error (the call then fails
// with it and never reaches the storage below) or none (the call is forwarded), and it may do
// anything else first, such as end the process to stand for a crash at that point.
//
// Thread-safety: as every DefaultsEnv; faults may be changed while suites are in use.

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/defaults/SuiteStorage.h"

namespace platform {

enum class SuiteCall { attach, create, read, keys, begin, put, erase, commit, count };

class FaultInjectionDefaultsEnv final : public DefaultsEnv {
 public:
  using Fault = std::function<std::optional<Error>()>;

  explicit FaultInjectionDefaultsEnv(DefaultsEnv& target) : target_(target) {}
  FaultInjectionDefaultsEnv(const FaultInjectionDefaultsEnv&) = delete;
  FaultInjectionDefaultsEnv& operator=(const FaultInjectionDefaultsEnv&) = delete;

  // Runs `fault` before every later call of that kind, in every suite of this environment,
  // until cleared or replaced.
  void inject(SuiteCall call, Fault fault);
  // Makes every later call of that kind fail with `error`.
  void fail(SuiteCall call, Error error);
  // Forwards every call again.
  void clear();
  // How many calls of that kind were made (failed ones included).
  size_t calls(SuiteCall call) const;

  // The errors SQLite reports for the usual faults.
  static Error diskFull() { return Error{"cannot be written: database or disk is full"}; }
  static Error stillLocked() { return Error{"cannot be written: database is locked"}; }
  static Error readError() { return Error{"cannot be read: disk I/O error"}; }

  std::shared_ptr<SuiteStorage> suite(const std::filesystem::path& folder) override;

  // For the storages of this environment: counts the call and gives the error of its fault, if
  // any.
  std::optional<Error> enter(SuiteCall call);

 private:
  DefaultsEnv& target_;
  mutable std::mutex mutex_;
  std::array<Fault, static_cast<size_t>(SuiteCall::count)> faults_;
  std::array<size_t, static_cast<size_t>(SuiteCall::count)> calls_{};
  std::map<std::string, std::shared_ptr<SuiteStorage>> suites_;
};

}  // namespace platform
