/*
 * Turns calls on a suite into locked operations on a SuiteStorage. Reads take the storage's mutex,
 * attach, and only then look up a key; the typed readers go through object(), which drops the
 * error that read() reports. Writes take the same mutex, create the suite and run their change in
 * transaction(), which commits or rolls back. Since the mutex is already held there, a change
 * talks to storage_ directly and not through the public methods.
 */
#include "platform/defaults/UserDefaults.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "platform/defaults/AppGroupContainer.h"
#include "platform/defaults/Settings.h"

namespace platform {
namespace {

// integer() and increment() both convert here, so they agree on what a stored value counts as.
// Missing values, strings, data and dates fall through to 0; 2.9 gives 2 and -2.9 gives -2.
int64_t integerOf(const std::optional<PropertyListValue>& value) {
  if (!value) return 0;
  if (const auto* integer = value->get<int64_t>()) return *integer;
  if (const auto* flag = value->get<bool>()) return *flag ? 1 : 0;
  if (const auto* number = value->get<double>()) {
    // [-2^63, 2^63): both bounds are exact doubles; NaN and infinities fail the test.
    constexpr double kLimit = 9223372036854775808.0;
    // Casting a double outside the range of int64_t is undefined behaviour, so the test must come
    // before the cast. -2^63 converts, while 2^63, one above the largest int64_t, gives 0.
    if (*number >= -kLimit && *number < kLimit) return static_cast<int64_t>(std::trunc(*number));
  }
  return 0;
}

}  // namespace

UserDefaults::UserDefaults(std::shared_ptr<SuiteStorage> storage) : storage_(std::move(storage)) {}
UserDefaults::~UserDefaults() = default;

Expected<std::unique_ptr<UserDefaults>> UserDefaults::open(std::string_view suiteIdentifier) {
  return open(appGroupsRoot(), suiteIdentifier);
}

Expected<std::unique_ptr<UserDefaults>> UserDefaults::open(const std::filesystem::path& root,
                                                           std::string_view suiteIdentifier) {
  // Must run before the identifier is joined to the root: joining an absolute path with / would
  // discard the root altogether.
  if (Status safe = checkAppGroupIdentifier(suiteIdentifier); !safe) return Error{safe.error()};
  std::shared_ptr<SuiteStorage> storage =
      currentDefaultsEnv().suite(root / std::string(suiteIdentifier));
  {
    std::lock_guard lock(storage->mutex);
    // Only an error stops the open. A false result means that there is no suite yet, which is
    // accepted here.
    if (Expected<bool> attached = storage->attach(); !attached) return Error{attached.error()};
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<UserDefaults>(new UserDefaults(std::move(storage)));
}

Expected<std::unique_ptr<UserDefaults>> UserDefaults::openStandard(
    std::string_view programIdentifier) {
  return openStandard(appGroupsRoot(), programIdentifier);
}

Expected<std::unique_ptr<UserDefaults>> UserDefaults::openStandard(
    const std::filesystem::path& root, std::string_view programIdentifier) {
  // Without a program name the suite would be the bare ".standard", shared by nobody in particular.
  if (programIdentifier.empty()) return Error{"cannot be opened: the program identifier is empty"};
  return open(root, std::string(programIdentifier) + ".standard");
}

Expected<std::optional<PropertyListValue>> UserDefaults::read(std::string_view key) const {
  std::lock_guard lock(storage_->mutex);
  Expected<bool> attached = storage_->attach();
  if (!attached) return Error{attached.error()};
  // No suite yet is a successful read of nothing, kept apart from the error above.
  if (!*attached) return std::optional<PropertyListValue>();
  return storage_->read(key);
}

std::optional<PropertyListValue> UserDefaults::object(std::string_view key) const {
  auto value = read(key);
  return value ? std::move(*value) : std::nullopt;
}

std::optional<Data> UserDefaults::data(std::string_view key) const {
  auto value = object(key);
  if (!value) return std::nullopt;
  // The value is a local copy, so its bytes can be moved out.
  if (auto* data = std::get_if<Data>(&value->value)) return std::move(*data);
  return std::nullopt;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  auto value = object(key);
  if (!value) return std::nullopt;
  if (auto* text = std::get_if<std::string>(&value->value)) return std::move(*text);
  return std::nullopt;
}

std::optional<Date> UserDefaults::date(std::string_view key) const {
  auto value = object(key);
  if (!value) return std::nullopt;
  if (const auto* date = value->get<Date>()) return *date;
  return std::nullopt;
}

int64_t UserDefaults::integer(std::string_view key) const { return integerOf(object(key)); }

std::vector<std::string> UserDefaults::keys() const {
  std::lock_guard lock(storage_->mutex);
  Expected<bool> attached = storage_->attach();
  if (!attached || !*attached) return {};
  auto keys = storage_->keys();
  return keys ? std::move(*keys) : std::vector<std::string>();
}

// Precondition: the storage's mutex is held and the suite created.
template <typename Change>
auto UserDefaults::transaction(Change&& change) {
  using Result = decltype(change());
  // The result type follows the change: Status for set() and remove(), Expected<int64_t> for
  // increment(). When begin fails, the change never runs.
  if (Status begun = storage_->begin(); !begun) return Result(Error{begun.error()});
  Result result = change();
  if (!result) {
    storage_->rollback();
    return result;
  }
  // SQLite can leave a transaction open after a failed commit, which would block the next begin,
  // hence the rollback.
  if (Status committed = storage_->commit(); !committed) {
    storage_->rollback();
    return Result(Error{committed.error()});
  }
  return result;
}

Status UserDefaults::set(std::string_view key, const PropertyListValue& value) {
  // SQLite turns a NaN into NULL; refusing it beats reading back something else.
  const auto* number = value.get<double>();
  const auto* date = value.get<Date>();
  // Infinities pass. This check and the size check run before create(), so a refused value leaves
  // no new suite behind.
  if ((number != nullptr && std::isnan(*number)) ||
      (date != nullptr && std::isnan(date->secondsSinceReferenceDate))) {
    return Error{"cannot be written: NaN cannot be stored"};
  }
  // What could be stored but never read back is refused.
  if (const size_t size = storedSize(value); size > kMaxValueBytes) {
    return Error{"is too large: the value holds " + std::to_string(size) +
                 " bytes, more than the " + std::to_string(kMaxValueBytes) + " a value may hold"};
  }
  std::lock_guard lock(storage_->mutex);
  if (Status created = storage_->create(); !created) return created;
  return transaction([&] { return storage_->put(key, value); });
}

Status UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(storage_->mutex);
  // Removing from a suite that does not exist has nothing to do and creates nothing.
  Expected<bool> attached = storage_->attach();
  if (!attached) return Error{attached.error()};
  if (!*attached) return Status::success();
  // Meets the precondition of transaction(); reached only when attach() found a suite.
  if (Status created = storage_->create(); !created) return created;
  return transaction([&] { return storage_->erase(key); });
}

Expected<int64_t> UserDefaults::increment(std::string_view key, int64_t by) {
  std::lock_guard lock(storage_->mutex);
  if (Status created = storage_->create(); !created) return Error{created.error()};
  return transaction([&]() -> Expected<int64_t> {
    // A value that cannot be read must not be taken for a missing one and overwritten.
    auto stored = storage_->read(key);
    if (!stored) return Error{stored.error()};
    int64_t sum = 0;
    // With the largest int64_t stored and `by` 1 the builtin returns true. The error returned from
    // the change makes transaction() roll back.
    if (__builtin_add_overflow(integerOf(*stored), by, &sum)) {
      return Error{"cannot increment: the sum overflows a 64-bit integer"};
    }
    if (Status written = storage_->put(key, PropertyListValue(sum)); !written) {
      return Error{written.error()};
    }
    return sum;
  });
}

std::filesystem::path UserDefaults::containerDirectory() const { return storage_->folder(); }

}  // namespace platform
