#pragma once
// The storage under a key-value suite, and the environment that hands it out.
//
// UserDefaults keeps the rules of a suite (what a read falls back to, how an increment is made
// atomic, which values are refused); a SuiteStorage only stores. Three environments provide it:
// the SQLite files every program uses (sqliteDefaultsEnv), suites held in memory
// (MemoryDefaultsEnv) and a wrapper that makes chosen calls fail (FaultInjectionDefaultsEnv), so
// tests can check what survives a full disk, a lock that is never released, a read error or a
// crash before a commit.
//
// Thread-safety: a SuiteStorage is not thread-safe on its own. Its users hold `mutex` around
// every call and around a whole transaction. An environment is safe from any thread.
//
// Failures: every call that can fail says why in an Error whose text starts with what failed:
// "cannot be opened: ", "cannot be read: ", "cannot be written: ", "is damaged: " or
// "is too large: ".

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/PropertyListValue.h"
#include "platform/foundation/Expected.h"

namespace platform {

// The largest value a suite stores or gives back, in bytes (the bytes of data, of a string).
// The biggest record the programs read, a year of calendar days, is a few hundred kilobytes; 8 MiB
// leaves room for ten times that while keeping a widget extension, which has a few tens of
// megabytes to live in, from reading an unbounded value whole into memory.
inline constexpr size_t kMaxValueBytes = size_t{8} << 20;

// The size in bytes a value counts against kMaxValueBytes (data and strings; 0 for numbers).
size_t storedSize(const PropertyListValue& value);

class SuiteStorage {
 public:
  virtual ~SuiteStorage() = default;

  // Connects to the suite when it exists: true, or false when there is none yet (it then reads
  // as empty). Fails ("cannot be opened: ...") for something there that is not a readable suite;
  // that is never changed.
  virtual Expected<bool> attach() = 0;
  // As attach(), creating the suite (and its folder) when missing.
  virtual Status create() = 0;

  // Preconditions for the rest: attach() gave true or create() succeeded.
  //
  // The value of `key`, none when missing. Fails for a read error ("cannot be read: ..."), a
  // damaged suite or row ("is damaged: ...") and a value over kMaxValueBytes ("is too large:
  // ..."), which is not read into memory.
  virtual Expected<std::optional<PropertyListValue>> read(std::string_view key) = 0;
  // Every key, sorted by bytes.
  virtual Expected<std::vector<std::string>> keys() = 0;

  // A write transaction: from begin() to commit() no other writer of the suite, in this process
  // or another, can write; readers go on seeing the last commit. begin() waits for another
  // writer to finish, up to a bound past which it fails. A transaction not committed, whether
  // rolled back, failed or cut short by a crash, changes nothing.
  virtual Status begin() = 0;
  virtual Status put(std::string_view key, const PropertyListValue& value) = 0;
  virtual Status erase(std::string_view key) = 0;
  virtual Status commit() = 0;
  virtual void rollback() = 0;

  // The suite's folder, its app group's shared file container.
  virtual std::filesystem::path folder() const = 0;

  std::mutex mutex;
};

class DefaultsEnv {
 public:
  virtual ~DefaultsEnv() = default;
  // The storage of the suite kept in `folder`, shared by every user of that folder in the
  // process (so that they share one lock). Creates nothing.
  virtual std::shared_ptr<SuiteStorage> suite(const std::filesystem::path& folder) = 0;
};

// The SQLite files: <folder>/defaults.sqlite.
DefaultsEnv& sqliteDefaultsEnv();

// The environment UserDefaults::open uses: sqliteDefaultsEnv() unless a ScopedDefaultsEnv says
// otherwise.
DefaultsEnv& currentDefaultsEnv();

// Makes `env` the current environment for its lifetime, for tests that put a whole program on a
// chosen storage. Not for use while other threads open suites.
class ScopedDefaultsEnv {
 public:
  explicit ScopedDefaultsEnv(DefaultsEnv& env);
  ~ScopedDefaultsEnv();
  ScopedDefaultsEnv(const ScopedDefaultsEnv&) = delete;
  ScopedDefaultsEnv& operator=(const ScopedDefaultsEnv&) = delete;

 private:
  DefaultsEnv* previous_;
};

}  // namespace platform
