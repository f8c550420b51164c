#include "platform/defaults/FaultInjectionDefaultsEnv.h"

#include <utility>

namespace platform {
namespace {

class FaultInjectionSuiteStorage final : public SuiteStorage {
 public:
  FaultInjectionSuiteStorage(FaultInjectionDefaultsEnv& env, std::shared_ptr<SuiteStorage> target)
      : env_(env), target_(std::move(target)) {}

  Expected<bool> attach() override {
    if (auto error = env_.enter(SuiteCall::attach)) return std::move(*error);
    return target_->attach();
  }
  Status create() override {
    if (auto error = env_.enter(SuiteCall::create)) return std::move(*error);
    return target_->create();
  }
  Expected<std::optional<PropertyListValue>> read(std::string_view key) override {
    if (auto error = env_.enter(SuiteCall::read)) return std::move(*error);
    return target_->read(key);
  }
  Expected<std::vector<std::string>> keys() override {
    if (auto error = env_.enter(SuiteCall::keys)) return std::move(*error);
    return target_->keys();
  }
  Status begin() override {
    if (auto error = env_.enter(SuiteCall::begin)) return std::move(*error);
    return target_->begin();
  }
  Status put(std::string_view key, const PropertyListValue& value) override {
    if (auto error = env_.enter(SuiteCall::put)) return std::move(*error);
    return target_->put(key, value);
  }
  Status erase(std::string_view key) override {
    if (auto error = env_.enter(SuiteCall::erase)) return std::move(*error);
    return target_->erase(key);
  }
  Status commit() override {
    if (auto error = env_.enter(SuiteCall::commit)) return std::move(*error);
    return target_->commit();
  }
  void rollback() override { target_->rollback(); }
  std::filesystem::path folder() const override { return target_->folder(); }

 private:
  FaultInjectionDefaultsEnv& env_;
  const std::shared_ptr<SuiteStorage> target_;
};

}  // namespace

void FaultInjectionDefaultsEnv::inject(SuiteCall call, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[static_cast<size_t>(call)] = std::move(fault);
}

void FaultInjectionDefaultsEnv::fail(SuiteCall call, Error error) {
  inject(call, [error = std::move(error)] { return std::optional<Error>(error); });
}

void FaultInjectionDefaultsEnv::clear() {
  std::lock_guard lock(mutex_);
  for (Fault& fault : faults_) fault = nullptr;
}

size_t FaultInjectionDefaultsEnv::calls(SuiteCall call) const {
  std::lock_guard lock(mutex_);
  return calls_[static_cast<size_t>(call)];
}

std::optional<Error> FaultInjectionDefaultsEnv::enter(SuiteCall call) {
  Fault fault;
  {
    std::lock_guard lock(mutex_);
    ++calls_[static_cast<size_t>(call)];
    fault = faults_[static_cast<size_t>(call)];
  }
  // Run outside the lock: a fault may call back into the environment, or never return.
  return fault ? fault() : std::nullopt;
}

std::shared_ptr<SuiteStorage> FaultInjectionDefaultsEnv::suite(
    const std::filesystem::path& folder) {
  std::shared_ptr<SuiteStorage> target = target_.suite(folder);
  std::lock_guard lock(mutex_);
  auto& kept = suites_[folder.string()];
  // One wrapper a suite, so its users share one lock, as they would below.
  if (!kept) kept = std::make_shared<FaultInjectionSuiteStorage>(*this, std::move(target));
  return kept;
}

}  // namespace platform
