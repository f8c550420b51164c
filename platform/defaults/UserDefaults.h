#pragma once
// A key-value suite ("defaults") shared by every process of an app group: string keys mapped to
// property-list values, kept in <appGroupsRoot()>/<suite>/defaults.sqlite. Writes of one process
// are visible to the next read of any other; each write is atomic and durable once it returns.
//
// A suite that does not exist yet opens fine and reads as empty; nothing is created on disk until
// the first write. A file that is there but is not a readable suite makes open() fail with
// "cannot be opened: ..."; such a file is never repaired, truncated or replaced.
//
// Thread-safety: one UserDefaults may be used from any number of threads at once; each call is
// atomic. Any number of processes may open the same suite at the same time; increment() is atomic
// across all of them. An instance must not be carried across fork(): open one in the child.
// The instances of one process share one connection per suite file, kept between opens; a file
// deleted or replaced meanwhile is connected to anew.
//
// The storage comes from currentDefaultsEnv() (see SuiteStorage.h): the SQLite files, or for tests
// suites in memory or a storage made to fail.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/PropertyListValue.h"
#include "platform/defaults/SuiteStorage.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Expected.h"

namespace platform {

class UserDefaults {
 public:
  // The suite of that identifier under appGroupsRoot(). Fails ("cannot be opened: ...") for an
  // identifier that is not a safe folder name (see checkAppGroupIdentifier) or for an existing
  // file that is not a readable suite (not a database, a folder, no permission).
  static Expected<std::unique_ptr<UserDefaults>> open(std::string_view suiteIdentifier);
  // The same under an explicit root instead of appGroupsRoot().
  static Expected<std::unique_ptr<UserDefaults>> open(const std::filesystem::path& root,
                                                      std::string_view suiteIdentifier);
  // A program's own standard store, outside every app group: the suite
  // "<programIdentifier>.standard".
  static Expected<std::unique_ptr<UserDefaults>> openStandard(std::string_view programIdentifier);
  static Expected<std::unique_ptr<UserDefaults>> openStandard(const std::filesystem::path& root,
                                                              std::string_view programIdentifier);

  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // Reads. A missing key, a value of another kind and a failed read (the file vanished, a
  // damaged row or page, a database error, a value over kMaxValueBytes) are all "none": readers
  // fall back, they never see an error.
  std::optional<PropertyListValue> object(std::string_view key) const;
  std::optional<Data> data(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;
  std::optional<Date> date(std::string_view key) const;
  // The stored integer; a double truncated toward zero when finite and within 64 bits; a bool as
  // 0 or 1; 0 for anything else (missing, a string, data, a date, a double out of range).
  int64_t integer(std::string_view key) const;
  // Every key, sorted by bytes; empty when the suite does not exist or cannot be read.
  std::vector<std::string> keys() const;
  // The value of `key`, none when it is missing, or why it cannot be had: "cannot be read: ...",
  // "is damaged: ..." (the suite or the key's row), "is too large: ..." (a value over
  // kMaxValueBytes, which is not read into memory).
  Expected<std::optional<PropertyListValue>> read(std::string_view key) const;

  // Writes. Each replaces the key's value whatever its kind was, in one transaction, waiting
  // while another process writes. On failure (the container cannot be created, the file is
  // damaged, another process held the suite locked for longer than a write can take, a NaN
  // double or date, which the store cannot hold, a value over kMaxValueBytes) nothing is changed
  // and the status says why. A damaged file is never written to.
  Status set(std::string_view key, const PropertyListValue& value);
  // Removing a missing key succeeds.
  Status remove(std::string_view key);
  // Reads the key as integer() does, adds `by` and stores the sum as an integer, all in one
  // transaction that no other process or thread can interleave with. Returns the sum. Fails,
  // writing nothing, when the sum overflows 64 bits or the write fails.
  Expected<int64_t> increment(std::string_view key, int64_t by = 1);

  // The suite's folder <root>/<suite>/, the app group's shared file container. Not created here.
  std::filesystem::path containerDirectory() const;

 private:
  explicit UserDefaults(std::shared_ptr<SuiteStorage> storage);
  // Runs `change` in one write transaction; commits only when it succeeds.
  template <typename Change>
  auto transaction(Change&& change);
  std::shared_ptr<SuiteStorage> storage_;  // shared by every instance of the process on the suite
};

}  // namespace platform
