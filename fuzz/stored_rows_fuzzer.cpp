// A suite's rows come back from a file that another process wrote: the app, an older version, a
// hand edit or a damaged disk. Each input is a few rows put straight into the suite's table (any
// key bytes, any kind name, a value of any storage class), then read through UserDefaults as the
// programs read them. Checks:
// - keys() lists exactly the keys of the rows, sorted by bytes;
// - a row holding what() its kind is stored as reads back as exactly that value, of that kind;
//   every other row (a kind no value has, a value of another storage class, a bool other than 0
//   or 1) is reported as damaged, naming its key, and never read as some value;
// - the typed accessors agree with read(), and a damaged row is "none" to them (0 for integer()).

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzzer/FuzzedDataProvider.h"
#include "platform/defaults/UserDefaults.h"

namespace {

using nivora::fuzz::printable;
using platform::Data;
using platform::PropertyListValue;

constexpr const char* kKinds[] = {"data", "string", "integer", "double", "bool", "date"};

struct Row {
  std::string type;
  // The storage class bound, as typeof() names it, and the value bound.
  std::string storage;
  std::optional<PropertyListValue> bound;
};

struct Suite {
  std::unique_ptr<platform::UserDefaults> defaults;
  sqlite3* raw = nullptr;  // a second connection on the same file, writing rows as they come
  // Its statements, prepared once: a run is spent reading, not compiling SQL.
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* clear = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* commit = nullptr;
};

sqlite3_stmt* prepared(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  FUZZ_CHECK(
      sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK,
      std::string("cannot prepare ") + sql);
  return statement;
}

void run(sqlite3_stmt* statement) {
  FUZZ_CHECK(sqlite3_step(statement) == SQLITE_DONE, sqlite3_sql(statement));
  sqlite3_reset(statement);
}

// The suite, created once through UserDefaults so that its file and table are the real ones.
Suite& suite() {
  static Suite opened = [] {
    // In memory where the machine has a memory file system: a run is spent in the store, not on
    // the disk.
    std::string root = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                       "/nivora-rows-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(root.data()) != nullptr, "no temporary directory");
    // Removed when the run ends normally; a fault's run leaves it for a look.
    static const std::string removed = root;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    auto defaults = platform::UserDefaults::open(std::filesystem::path(root), "group.fuzz.rows");
    FUZZ_CHECK(defaults.ok(), "the suite cannot be opened");
    FUZZ_CHECK((*defaults)->set("created", 1).ok(), "the suite cannot be created");
    const std::filesystem::path file = (*defaults)->containerDirectory() / "defaults.sqlite";
    FUZZ_CHECK(std::filesystem::exists(file), "no suite file at " + file.string());
    Suite made;
    made.defaults = std::move(*defaults);
    FUZZ_CHECK(sqlite3_open(file.c_str(), &made.raw) == SQLITE_OK, "cannot open the file");
    sqlite3_exec(made.raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    made.begin = prepared(made.raw, "BEGIN");
    made.clear = prepared(made.raw, "DELETE FROM defaults");
    made.insert = prepared(made.raw, "INSERT OR REPLACE INTO defaults VALUES (?1, ?2, ?3)");
    made.commit = prepared(made.raw, "COMMIT");
    return made;
  }();
  return opened;
}

// Binds a value of a storage class the input picks; returns the row as it was meant.
Row bindRow(sqlite3_stmt* insert, FuzzedDataProvider& input) {
  Row row;
  row.type = input.ConsumeBool() ? std::string(input.PickValueInArray(kKinds))
                                 : input.ConsumeRandomLengthString(12);
  sqlite3_bind_text(insert, 2, row.type.data(), static_cast<int>(row.type.size()),
                    SQLITE_TRANSIENT);
  switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0: {
      row.storage = "blob";
      const std::string bytes = input.ConsumeRandomLengthString(256);
      sqlite3_bind_blob(insert, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      if (bytes.empty()) sqlite3_bind_zeroblob(insert, 3, 0);  // zero bytes, not NULL
      row.bound = PropertyListValue(Data(bytes.begin(), bytes.end()));
      break;
    }
    case 1: {
      row.storage = "text";
      const std::string text = input.ConsumeRandomLengthString(256);
      sqlite3_bind_text(insert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      row.bound = PropertyListValue(text);
      break;
    }
    case 2: {
      row.storage = "integer";
      // Mostly 0 and 1, which are also what() a bool is stored as.
      const int64_t value = input.ConsumeBool() ? input.ConsumeIntegralInRange<int64_t>(0, 1)
                                                : input.ConsumeIntegral<int64_t>();
      sqlite3_bind_int64(insert, 3, value);
      row.bound = PropertyListValue(value);
      break;
    }
    case 3: {
      const double value = input.ConsumeFloatingPoint<double>();
      sqlite3_bind_double(insert, 3, value);
      // SQLite stores a NaN as NULL.
      row.storage = value != value ? "null" : "real";
      if (value == value) row.bound = PropertyListValue(value);
      break;
    }
    default:
      row.storage = "null";
      sqlite3_bind_null(insert, 3);
      break;
  }
  return row;
}

// What read() must give for the row: the value of its kind, or none when the row is damaged.
std::optional<PropertyListValue> expected(const Row& row) {
  if (!row.bound) return std::nullopt;
  const PropertyListValue& bound = *row.bound;
  if (row.type == "data" && row.storage == "blob") return bound;
  if (row.type == "string" && row.storage == "text") return bound;
  if (row.type == "integer" && row.storage == "integer") return bound;
  if (row.type == "double" && row.storage == "real") return bound;
  if (row.type == "date" && row.storage == "real") {
    return PropertyListValue(platform::Date{*bound.get<double>()});
  }
  if (row.type == "bool" && row.storage == "integer") {
    const int64_t flag = *bound.get<int64_t>();
    if (flag == 0 || flag == 1) return PropertyListValue(flag == 1);
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Suite& opened = suite();
  FuzzedDataProvider input(data, size);

  std::map<std::string, Row> rows;  // a later row of the same key replaces the earlier one
  run(opened.begin);
  run(opened.clear);
  sqlite3_stmt* insert = opened.insert;
  const int count = input.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < count; ++i) {
    const std::string key = input.ConsumeRandomLengthString(24);
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    Row row = bindRow(insert, input);
    run(insert);
    rows[key] = std::move(row);
  }
  run(opened.commit);

  const platform::UserDefaults& defaults = *opened.defaults;
  std::vector<std::string> keys;
  for (const auto& [key, row] : rows) keys.push_back(key);
  FUZZ_CHECK(defaults.keys() == keys, "keys() does not list the rows' keys");

  for (const auto& entry : rows) {
    const std::string& key = entry.first;  // named, not bound: clang's lambdas cannot capture those
    const Row& row = entry.second;
    const auto what = [&] {
      return printable(key) + " of kind " + printable(row.type) + " stored as " + row.storage;
    };
    const auto read = defaults.read(key);
    const std::optional<PropertyListValue> want = expected(row);
    if (want) {
      FUZZ_CHECK(read.ok() && read->has_value(), "a sound row does not read: " + what());
      FUZZ_CHECK(**read == *want, "a sound row reads as another value: " + what());
      FUZZ_CHECK(std::string((*read)->type()) == row.type, "read as another kind: " + what());
    } else {
      FUZZ_CHECK(!read.ok(), "a damaged row read as a value: " + what());
      FUZZ_CHECK(read.error().starts_with("is damaged: "), "not called damaged: " + read.error());
      FUZZ_CHECK(read.error().find(printable(key)) != std::string::npos || printable(key) != key,
                 "the damage does not name the key: " + read.error());
    }
    // Each accessor on the rows it is meant for, and integer() on the damaged ones.
    FUZZ_CHECK(defaults.object(key) == want, "object() disagrees with read(): " + what());
    if (const auto* text = want ? want->get<std::string>() : nullptr)
      FUZZ_CHECK(defaults.string(key) == *text, "string() disagrees with read(): " + what());
    if (const auto* bytes = want ? want->get<Data>() : nullptr)
      FUZZ_CHECK(defaults.data(key) == *bytes, "data() disagrees with read(): " + what());
    if (!want) FUZZ_CHECK(defaults.integer(key) == 0, "integer() of a damaged row: " + what());
  }
  return 0;
}
