// What survives when the storage under a suite fails: writes that fail midway, a crash before the
// commit, a damaged file, values over the size limit, and writers in several processes at once.
#include "platform/defaults/SuiteStorage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/defaults/FaultInjectionDefaultsEnv.h"
#include "platform/defaults/MemoryDefaultsEnv.h"
#include "platform/defaults/TestSuites.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/testing/TestSupport.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing::inChild;
using testing::kSuite;

std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool startsWith(const std::string& text, std::string_view prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Writes a suite file the way another writer of the same format would: SQLite directly, in
// rollback-journal mode, so that everything is in the one file when it is closed.
void writeSuiteFile(const fs::path& file, const std::vector<std::pair<std::string, Data>>& rows) {
  fs::create_directories(file.parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                   "value)",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  for (const auto& [key, bytes] : rows) {
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO defaults VALUES (?1, 'data', ?2)", -1, &insert,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob64(insert, 2, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
  }
  ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

class SuiteStorageTest : public testing::SuiteTest {};

// The rules of a suite hold on every storage: the same calls give the same answers in memory.
TEST_F(SuiteStorageTest, SuitesInMemoryFollowTheSameRules) {
  MemoryDefaultsEnv memory;
  ScopedDefaultsEnv scoped(memory);
  auto suite = openSuite();
  ASSERT_NE(suite, nullptr);
  EXPECT_TRUE(suite->keys().empty());
  ASSERT_TRUE(suite->set("b", "text").ok());
  ASSERT_TRUE(suite->set("a", 2.5).ok());
  EXPECT_EQ(suite->increment("a", 2).value(), 4);
  EXPECT_EQ(suite->keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(openSuite()->string("b"), "text") << "a second open sees the same suite";
  ASSERT_TRUE(suite->remove("b").ok());
  EXPECT_FALSE(suite->object("b").has_value());
  EXPECT_FALSE(fs::exists(root_ / kSuite)) << "nothing reached the disk";
}

// A write that fails at any step leaves the value before it readable, in this process and the
// next, and the suite goes on working once the fault is gone.
TEST_F(SuiteStorageTest, AFailedWriteLeavesTheOldValueReadable) {
  struct Case {
    const char* name;
    std::vector<SuiteCall> calls;
    Error error;
  } cases[] = {
      {"disk full on the write",
       {SuiteCall::put, SuiteCall::erase},
       FaultInjectionDefaultsEnv::diskFull()},
      {"locked past the wait", {SuiteCall::begin}, FaultInjectionDefaultsEnv::stillLocked()},
      {"commit refused", {SuiteCall::commit}, FaultInjectionDefaultsEnv::diskFull()},
      {"container not writable", {SuiteCall::create}, Error{"cannot be created: read-only"}},
  };
  ASSERT_TRUE(openSuite()->set("k", "old").ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultInjectionDefaultsEnv faults(sqliteDefaultsEnv());
    {
      ScopedDefaultsEnv scoped(faults);
      auto suite = openSuite();
      for (const SuiteCall call : c.calls) faults.fail(call, c.error);
      const Status set = suite->set("k", "new");
      ASSERT_FALSE(set.ok());
      EXPECT_EQ(set.error(), c.error.message);
      const Expected<int64_t> incremented = suite->increment("n");
      EXPECT_FALSE(incremented.ok());
      EXPECT_FALSE(suite->remove("k").ok());
      EXPECT_EQ(suite->string("k"), "old");
      EXPECT_GE(faults.calls(c.calls.front()), 1u);
      faults.clear();
      EXPECT_TRUE(suite->set("other", 1).ok()) << "no transaction was left open";
    }
    auto fresh = openSuite();
    EXPECT_EQ(fresh->string("k"), "old");
    EXPECT_FALSE(fresh->object("n").has_value());
    ASSERT_TRUE(fresh->remove("other").ok());
  }
}

// A process that dies between writing a value and committing it leaves the suite as it was; the
// next process reads the old value and writes on.
TEST_F(SuiteStorageTest, ACrashBeforeTheCommitChangesNothing) {
  ASSERT_TRUE(openSuite()->set("counter", int64_t{7}).ok());
  const int status = inChild([&] {
    FaultInjectionDefaultsEnv faults(sqliteDefaultsEnv());
    ScopedDefaultsEnv scoped(faults);
    faults.inject(SuiteCall::commit, []() -> std::optional<Error> { _exit(42); });
    auto suite = UserDefaults::open(root_, kSuite);
    if (!suite.ok()) return 1;
    (void)(*suite)->set("counter", int64_t{1000});
    return 2;  // the commit ran, which the fault forbids
  });
  ASSERT_EQ(status, 42);
  const int reader = inChild([&] {
    auto suite = UserDefaults::open(root_, kSuite);
    if (!suite.ok()) return 1;
    if ((*suite)->integer("counter") != 7) return 2;
    return (*suite)->increment("counter").ok() ? 0 : 3;
  });
  EXPECT_EQ(reader, 0);
  EXPECT_EQ(openSuite()->integer("counter"), 8);
}

TEST_F(SuiteStorageTest, AReadErrorIsNoValueToReadersAndAReasonToWhoAsks) {
  ASSERT_TRUE(openSuite()->set("k", "v").ok());
  FaultInjectionDefaultsEnv faults(sqliteDefaultsEnv());
  ScopedDefaultsEnv scoped(faults);
  auto suite = openSuite();
  faults.fail(SuiteCall::read, FaultInjectionDefaultsEnv::readError());
  EXPECT_FALSE(suite->object("k").has_value());
  const auto read = suite->read("k");
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(startsWith(read.error(), "cannot be read: ")) << read.error();
  EXPECT_FALSE(suite->increment("k").ok()) << "an unreadable value is not taken for a missing one";
  faults.clear();
  EXPECT_EQ(suite->string("k"), "v");
}

// A suite file whose table page is damaged opens (its header is fine) but every use of the table
// says it is damaged, and nothing, not even the switch to WAL mode, changes the file.
TEST_F(SuiteStorageTest, ADamagedPageIsReportedAndTheFileNeverChanged) {
  writeSuiteFile(suiteFile(), {{"a", Data(10, 'a')}, {"b", Data(10, 'b')}});
  // Checked in another process: a connection of this one would keep the page in its cache.
  ASSERT_EQ(inChild([&] {
              auto suite = UserDefaults::open(root_, kSuite);
              return suite.ok() && (*suite)->data("a") == Data(10, 'a') ? 0 : 1;
            }),
            0)
      << "the file as written reads";
  // Page 2 is the table's root (and only) page: give it a page type that does not exist.
  {
    std::fstream file(suiteFile(), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(4096);
    file.put('\x7f');
  }
  const std::string before = testing::fileBytes(suiteFile());
  const auto files = listing(suiteFile().parent_path());

  auto suite = openSuite();
  ASSERT_NE(suite, nullptr);
  const auto read = suite->read("a");
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(startsWith(read.error(), "is damaged: ")) << read.error();
  EXPECT_FALSE(suite->object("a").has_value()) << "readers fall back";
  const Status set = suite->set("c", "v");
  EXPECT_TRUE(startsWith(set.error(), "is damaged: ")) << set.error();
  const auto incremented = suite->increment("n");
  ASSERT_FALSE(incremented.ok());
  EXPECT_TRUE(startsWith(incremented.error(), "is damaged: ")) << incremented.error();
  EXPECT_FALSE(suite->remove("b").ok());

  EXPECT_EQ(testing::fileBytes(suiteFile()), before);
  EXPECT_EQ(listing(suiteFile().parent_path()), files);
}

// A row whose value does not match its stated kind is a damaged row: readers get no value, the
// checked read says why, and an increment does not overwrite it.
TEST_F(SuiteStorageTest, ARowOfTheWrongKindIsDamagedNotMissing) {
  writeSuiteFile(suiteFile(), {{"counter", Data{1, 2, 3}}});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(suiteFile().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE defaults SET type = 'integer'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto suite = openSuite();
  EXPECT_EQ(suite->integer("counter"), 0);
  const auto read = suite->read("counter");
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(startsWith(read.error(), "is damaged: ")) << read.error();
  EXPECT_FALSE(suite->increment("counter").ok());
  ASSERT_TRUE(suite->set("counter", int64_t{5}).ok()) << "a new value replaces the damaged row";
  EXPECT_EQ(suite->integer("counter"), 5);
}

// A value over the limit is never stored, and one stored by another writer is refused without
// being read whole.
TEST_F(SuiteStorageTest, ValuesOverTheLimitAreRefused) {
  struct Case {
    const char* name;
    PropertyListValue value;
  } cases[] = {
      {"data", Data(kMaxValueBytes + 1, 'x')},
      {"string", std::string(kMaxValueBytes + 1, 'x')},
  };
  auto suite = openSuite();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status set = suite->set(c.name, c.value);
    ASSERT_FALSE(set.ok());
    EXPECT_TRUE(startsWith(set.error(), "is too large: ")) << set.error();
    EXPECT_FALSE(suite->object(c.name).has_value());
  }
  ASSERT_TRUE(suite->set("limit", Data(kMaxValueBytes, 'y')).ok()) << "the limit itself is fine";
  EXPECT_EQ(suite->data("limit")->size(), kMaxValueBytes);

  const fs::path other = root_ / "planted" / kSuite / "defaults.sqlite";
  writeSuiteFile(other, {{"days", Data(kMaxValueBytes + 1, '[')}, {"small", Data{1}}});
  auto planted = UserDefaults::open(root_ / "planted", kSuite);
  ASSERT_TRUE(planted.ok()) << planted.error();
  const auto read = (*planted)->read("days");
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(startsWith(read.error(), "is too large: ")) << read.error();
  EXPECT_NE(read.error().find(std::to_string(kMaxValueBytes + 1)), std::string::npos);
  EXPECT_FALSE((*planted)->data("days").has_value());
  EXPECT_EQ((*planted)->data("small"), Data{1});
}

// Several processes writing large values to one suite at once: none fails for want of the lock,
// and every value read afterwards is one that was written whole.
TEST_F(SuiteStorageTest, ConcurrentWritersOfLargeValuesAllSucceed) {
  constexpr int kProcesses = 4;
  constexpr int kWrites = 6;
  constexpr size_t kSize = kMaxValueBytes;
  const std::vector<int> statuses = testing::inChildren(kProcesses, [&](int p) {
    int failures = 0;
    for (int i = 0; i < kWrites; ++i) {
      // Opened anew each time, as the programs do.
      auto suite = UserDefaults::open(root_, kSuite);
      const Data value(kSize, static_cast<uint8_t>('a' + p));
      if (!suite.ok()) {
        ++failures;
        continue;
      }
      if (Status set = (*suite)->set("shared", value); !set.ok()) {
        fprintf(stderr, "writer %d: %s\n", p, set.error().c_str());
        ++failures;
      }
      if (!(*suite)->set("own" + std::to_string(p), Data(kSize / 2, 'z')).ok()) ++failures;
    }
    return failures == 0 ? 0 : 1;
  });
  for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(statuses[p], 0) << "child " << p;
  auto suite = openSuite();
  const std::optional<Data> shared = suite->data("shared");
  ASSERT_TRUE(shared.has_value());
  ASSERT_EQ(shared->size(), kSize);
  EXPECT_EQ(static_cast<size_t>(std::count(shared->begin(), shared->end(), shared->front())),
            kSize);
  for (int p = 0; p < kProcesses; ++p) {
    EXPECT_EQ(suite->data("own" + std::to_string(p)), Data(kSize / 2, 'z'));
  }
}

}  // namespace
}  // namespace platform
