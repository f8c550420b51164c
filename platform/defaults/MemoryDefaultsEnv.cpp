#include "platform/defaults/MemoryDefaultsEnv.h"

#include <optional>
#include <utility>

namespace platform {
namespace {

class MemorySuiteStorage final : public SuiteStorage {
 public:
  explicit MemorySuiteStorage(std::filesystem::path folder) : folder_(std::move(folder)) {}

  Expected<bool> attach() override { return committed_.has_value(); }
  Status create() override {
    if (!committed_) committed_.emplace();
    return Status::success();
  }

  Expected<std::optional<PropertyListValue>> read(std::string_view key) override {
    const Values& values = pending_ ? *pending_ : *committed_;
    auto found = values.find(key);
    if (found == values.end()) return std::optional<PropertyListValue>();
    if (storedSize(found->second) > kMaxValueBytes) {
      return Error{"is too large: the value of \"" + std::string(key) + "\" in " +
                   folder_.string()};
    }
    return std::optional<PropertyListValue>(found->second);
  }
  Expected<std::vector<std::string>> keys() override {
    std::vector<std::string> result;
    for (const auto& [key, value] : pending_ ? *pending_ : *committed_) result.push_back(key);
    return result;
  }

  Status begin() override {
    if (pending_) return Error{"cannot be written: a transaction is already open"};
    pending_ = *committed_;
    return Status::success();
  }
  Status put(std::string_view key, const PropertyListValue& value) override {
    if (!pending_) return Error{"cannot be written: no transaction is open"};
    pending_->insert_or_assign(std::string(key), value);
    return Status::success();
  }
  Status erase(std::string_view key) override {
    if (!pending_) return Error{"cannot be written: no transaction is open"};
    if (auto found = pending_->find(key); found != pending_->end()) pending_->erase(found);
    return Status::success();
  }
  Status commit() override {
    if (!pending_) return Error{"cannot be written: no transaction is open"};
    committed_ = std::move(pending_);
    pending_.reset();
    return Status::success();
  }
  void rollback() override { pending_.reset(); }

  std::filesystem::path folder() const override { return folder_; }

 private:
  using Values = std::map<std::string, PropertyListValue, std::less<>>;
  const std::filesystem::path folder_;
  std::optional<Values> committed_;  // none until the suite is created
  std::optional<Values> pending_;    // the open transaction's values
};

}  // namespace

std::shared_ptr<SuiteStorage> MemoryDefaultsEnv::suite(const std::filesystem::path& folder) {
  std::lock_guard lock(mutex_);
  auto& kept = suites_[folder.lexically_normal().string()];
  if (!kept) kept = std::make_shared<MemorySuiteStorage>(folder);
  return kept;
}

}  // namespace platform
