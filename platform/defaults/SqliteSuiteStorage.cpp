// The SQLite backend of the key-value suites: one database file a suite, <folder>/defaults.sqlite,
// in WAL mode, with one table. The file format is that of every earlier version of the suites.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/defaults/SuiteStorage.h"

namespace platform {
namespace {

constexpr const char* kFileName = "defaults.sqlite";

// How long a writer waits for another process's write to finish. A write holds the lock for as
// long as it takes to write one value of at most kMaxValueBytes (and, now and then, to fold the
// log back into the file), well under a second on any disk; two minutes covers a queue of many
// such writers on a slow or busy disk. Only a writer stuck for longer (a process stopped while it
// held the lock) makes a write fail, saying so.
constexpr int kWriteLockWaitMilliseconds = 120'000;

// The one table of a suite. The value column has no declared type, so every value keeps the
// storage class it was bound with: BLOB for data, TEXT for strings, INTEGER for integers and
// bools, REAL for doubles and dates.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS defaults ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

// A prepared statement that finalizes itself, or one kept by the connection and borrowed for a
// single use, which is reset when done: a statement left stepping would hold its read transaction
// open and every later read would see that old snapshot. Every value reaches SQL through bind*().
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  explicit Statement(sqlite3_stmt* kept) : statement_(kept), owned_(false) {}
  ~Statement() {
    if (owned_) {
      sqlite3_finalize(statement_);
    } else if (statement_ != nullptr) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }

  bool bindText(int index, std::string_view text) {
    // An empty view may have a null data pointer, which SQLite would bind as NULL.
    const char* bytes = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement_, index, bytes, text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
  }
  bool bindBlob(int index, const Data& data) {
    // Same for an empty blob: a null pointer would store NULL instead of zero bytes.
    if (data.empty()) return sqlite3_bind_zeroblob(statement_, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob64(statement_, index, data.data(), data.size(), SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }
  bool bindInteger(int index, int64_t value) {
    return sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
  }
  bool bindDouble(int index, double value) {
    return sqlite3_bind_double(statement_, index, value) == SQLITE_OK;
  }

  int step() { return sqlite3_step(statement_); }

  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(bytes), size);
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool owned_ = true;
};

// The value of one row, or none when the row does not hold what its type says (a damaged row).
std::optional<PropertyListValue> decodeValue(const Statement& row, const std::string& type,
                                             int valueColumn) {
  sqlite3_stmt* statement = row.get();
  const int storage = sqlite3_column_type(statement, valueColumn);
  if (type == "data" && storage == SQLITE_BLOB) {
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, valueColumn));
    const int size = sqlite3_column_bytes(statement, valueColumn);
    return PropertyListValue(bytes == nullptr ? Data() : Data(bytes, bytes + size));
  }
  if (type == "string" && storage == SQLITE_TEXT) return PropertyListValue(row.text(valueColumn));
  if (type == "integer" && storage == SQLITE_INTEGER) {
    return PropertyListValue(static_cast<int64_t>(sqlite3_column_int64(statement, valueColumn)));
  }
  if (type == "double" && storage == SQLITE_FLOAT) {
    return PropertyListValue(sqlite3_column_double(statement, valueColumn));
  }
  if (type == "bool" && storage == SQLITE_INTEGER) {
    const sqlite3_int64 flag = sqlite3_column_int64(statement, valueColumn);
    if (flag == 0 || flag == 1) return PropertyListValue(flag == 1);
    return std::nullopt;
  }
  if (type == "date" && storage == SQLITE_FLOAT) {
    return PropertyListValue(Date{sqlite3_column_double(statement, valueColumn)});
  }
  return std::nullopt;
}

bool bindValue(Statement& statement, int index, const PropertyListValue& value) {
  return std::visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Data>) return statement.bindBlob(index, v);
        if constexpr (std::is_same_v<T, std::string>) return statement.bindText(index, v);
        if constexpr (std::is_same_v<T, int64_t>) return statement.bindInteger(index, v);
        if constexpr (std::is_same_v<T, double>) return statement.bindDouble(index, v);
        if constexpr (std::is_same_v<T, bool>) return statement.bindInteger(index, v ? 1 : 0);
        if constexpr (std::is_same_v<T, Date>) {
          return statement.bindDouble(index, v.secondsSinceReferenceDate);
        }
      },
      value.value);
}

bool isDamage(int code) {
  code &= 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// What a connection was opened on. Another value at the same path means the file was replaced,
// recreated or had its owner or permissions changed, and the connection no longer answers for
// the file there. While the connection is open its file cannot be freed, so its inode number
// cannot be handed to a new file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;

  static FileIdentity of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_mode, info.st_uid, info.st_gid};
  }
  bool operator==(const FileIdentity&) const = default;
};

// One suite file. Nothing read is kept: every read asks SQLite, which sees the commits of other
// connections and processes. Each attach first checks that the file at the path is still the one
// connected to.
class SqliteSuiteStorage final : public SuiteStorage {
 public:
  explicit SqliteSuiteStorage(std::filesystem::path folder)
      : folder_(std::move(folder)), file_(folder_ / kFileName), process_(::getpid()) {}
  ~SqliteSuiteStorage() override {
    // A connection inherited through fork() belongs to the parent: closing it here could
    // checkpoint and delete the parent's journal files. It is left alone.
    if (ownedHere()) close();
  }

  // Whether this process opened the storage (and not a parent before fork()).
  bool ownedHere() const { return process_ == ::getpid(); }

  std::filesystem::path folder() const override { return folder_; }

  // A connection to a file that was since deleted or replaced is closed first: it would go on
  // reading the old file.
  Expected<bool> attach() override {
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0) {
      const int error = errno;
      close();
      if (error == ENOENT) return false;
      return cannotOpen(std::strerror(error));
    }
    if (db_ != nullptr) {
      if (identity_ == FileIdentity::of(info)) return true;
      close();
    }
    if (S_ISDIR(info.st_mode)) return cannotOpen("it is a folder");
    // A FIFO or a device could block or mislead SQLite; only a plain file can be a suite.
    if (!S_ISREG(info.st_mode)) return cannotOpen("it is not a regular file");
    if (Status connected = connect(SQLITE_OPEN_READWRITE, FileIdentity::of(info)); !connected) {
      return Error{connected.error()};
    }
    return true;
  }

  Status create() override {
    Expected<bool> attached = attach();
    if (!attached) return Error{attached.error()};
    if (!*attached) {
      std::error_code error;
      std::filesystem::create_directories(folder_, error);
      if (error) return Error{"cannot be created: " + folder_.string() + ": " + error.message()};
      if (Status created = connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, std::nullopt);
          !created) {
        return created;
      }
    }
    if (!writable_) {
      // The first write through a connection checks the whole file first: SQLite would write
      // into a file with a damaged page elsewhere, and the switch to WAL below rewrites its
      // header. A damaged file is left exactly as it is.
      if (Status sound = checkIntegrity(); !sound) return sound;
      // WAL lets readers in other processes go on while one writes. NORMAL sync in WAL mode
      // never corrupts the file; at worst the last commits before a power cut are lost. Both
      // may fail on a read-only file, which the table creation below then reports.
      exec("PRAGMA journal_mode=WAL");
      exec("PRAGMA synchronous=NORMAL");
      if (!exec(kCreateTable)) return failure("cannot be written");
      writable_ = true;
    }
    return Status::success();
  }

  Expected<std::optional<PropertyListValue>> read(std::string_view key) override {
    if (db_ == nullptr) return std::optional<PropertyListValue>();
    // The row's kind, storage class and rowid first: neither typeof() nor the rowid loads the
    // value, so a value over the limit is refused without being read.
    if (find_ == nullptr) {
      sqlite3_prepare_v3(db_, "SELECT type, typeof(value), rowid FROM defaults WHERE key = ?1", -1,
                         SQLITE_PREPARE_PERSISTENT, &find_, nullptr);
    }
    Statement found(find_);
    int stepped = found.prepared() && found.bindText(1, key) ? found.step() : SQLITE_ERROR;
    if (stepped == SQLITE_DONE) return std::optional<PropertyListValue>();
    if (stepped != SQLITE_ROW) return readFailure();
    const std::string type = found.text(0);
    const std::string storage = found.text(1);
    const sqlite3_int64 rowid = sqlite3_column_int64(found.get(), 2);
    if (storage == "blob" || storage == "text") {
      // The statement above stays on its row, so this and the read below see one snapshot.
      sqlite3_blob* blob = nullptr;
      if (sqlite3_blob_open(db_, "main", "defaults", "value", rowid, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return readFailure();
      }
      const size_t size = static_cast<size_t>(sqlite3_blob_bytes(blob));
      sqlite3_blob_close(blob);
      if (size > kMaxValueBytes) {
        return Error{"is too large: " + file_.string() + ": the value of \"" + std::string(key) +
                     "\" holds " + std::to_string(size) + " bytes, more than the " +
                     std::to_string(kMaxValueBytes) + " a value may hold"};
      }
    }
    if (value_ == nullptr) {
      sqlite3_prepare_v3(db_, "SELECT value FROM defaults WHERE rowid = ?1", -1,
                         SQLITE_PREPARE_PERSISTENT, &value_, nullptr);
    }
    Statement row(value_);
    stepped = row.prepared() && sqlite3_bind_int64(row.get(), 1, rowid) == SQLITE_OK ? row.step()
                                                                                     : SQLITE_ERROR;
    if (stepped != SQLITE_ROW) return readFailure();
    std::optional<PropertyListValue> value = decodeValue(row, type, 0);
    if (!value) {
      return Error{"is damaged: " + file_.string() + ": the row of \"" + std::string(key) +
                   "\" does not hold the " + type + " it says it holds"};
    }
    return value;
  }

  Expected<std::vector<std::string>> keys() override {
    std::vector<std::string> result;
    if (db_ == nullptr) return result;
    Statement statement(db_, "SELECT key FROM defaults ORDER BY key");
    int stepped = statement.prepared() ? statement.step() : SQLITE_ERROR;
    for (; stepped == SQLITE_ROW; stepped = statement.step()) result.push_back(statement.text(0));
    if (stepped != SQLITE_DONE) return readFailure();
    return result;
  }

  // IMMEDIATE takes the write lock at once, before any read of the transaction, so that no other
  // writer can come between a read and a write, and no read lock ever has to be upgraded (which
  // in WAL mode fails at once instead of waiting).
  Status begin() override {
    if (exec("BEGIN IMMEDIATE")) return Status::success();
    if ((sqlite3_errcode(db_) & 0xff) == SQLITE_BUSY) {
      return Error{"cannot be written: " + file_.string() +
                   ": another process kept it locked for more than " +
                   std::to_string(kWriteLockWaitMilliseconds / 1000) + " seconds"};
    }
    return failure("cannot be written");
  }

  Status put(std::string_view key, const PropertyListValue& value) override {
    Statement statement(db_,
                        "INSERT OR REPLACE INTO defaults (key, type, value) VALUES (?1, ?2, ?3)");
    if (!statement.prepared() || !statement.bindText(1, key) ||
        !statement.bindText(2, value.type()) || !bindValue(statement, 3, value) ||
        statement.step() != SQLITE_DONE) {
      return failure("cannot be written");
    }
    return Status::success();
  }

  Status erase(std::string_view key) override {
    Statement statement(db_, "DELETE FROM defaults WHERE key = ?1");
    if (!statement.prepared() || !statement.bindText(1, key) || statement.step() != SQLITE_DONE) {
      return failure("cannot be written");
    }
    return Status::success();
  }

  Status commit() override {
    if (exec("COMMIT")) return Status::success();
    return failure("cannot be written");
  }

  void rollback() override {
    if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) exec("ROLLBACK");
  }

 private:
  Status checkIntegrity() {
    Statement check(db_, "PRAGMA quick_check(1)");
    const int stepped = check.prepared() ? check.step() : SQLITE_ERROR;
    if (stepped == SQLITE_ROW && check.text(0) == "ok") return Status::success();
    if (stepped == SQLITE_ROW || isDamage(sqlite3_errcode(db_))) {
      const std::string reason = stepped == SQLITE_ROW ? check.text(0) : sqlite3_errmsg(db_);
      return Error{"is damaged: " + file_.string() + ": " + reason};
    }
    return failure("cannot be read");
  }

  // `identity` is that of the file found at the path; none when the open may create it, in which
  // case it is read once the file is there.
  Status connect(int flags, std::optional<FileIdentity> identity) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(file_.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (opened != SQLITE_OK) {
      std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
      sqlite3_close_v2(db);
      return cannotOpen(reason);
    }
    db_ = db;
    sqlite3_busy_timeout(db_, kWriteLockWaitMilliseconds);
    // SQLite opens lazily: only the first read of the file tells whether it is a database.
    // Reading the schema writes nothing, so a damaged file stays exactly as it was.
    {
      Statement probe(db_, "SELECT count(*) FROM sqlite_master");
      if (!probe.prepared() || probe.step() != SQLITE_ROW) {
        Status failed = cannotOpen(sqlite3_errmsg(db_));
        close();
        return failed;
      }
    }
    Statement table(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'defaults'");
    if (table.prepared() && table.step() == SQLITE_ROW) {
      Statement columns(db_, "SELECT key, type, value FROM defaults LIMIT 0");
      if (!columns.prepared()) {
        Status failed = cannotOpen("its defaults table has another shape");
        close();
        return failed;
      }
    }
    if (!identity) {
      struct stat info {};
      if (::stat(file_.c_str(), &info) != 0) {
        Status failed = cannotOpen(std::strerror(errno));
        close();
        return failed;
      }
      identity = FileIdentity::of(info);
    }
    identity_ = *identity;
    return Status::success();
  }

  bool exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  void close() {
    sqlite3_finalize(find_);
    find_ = nullptr;
    sqlite3_finalize(value_);
    value_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    writable_ = false;
  }

  Error cannotOpen(const std::string& reason) const {
    return Error{"cannot be opened: " + file_.string() + ": " + reason};
  }
  Error failure(const char* what) const {
    if (isDamage(sqlite3_errcode(db_))) {
      return Error{"is damaged: " + file_.string() + ": " + sqlite3_errmsg(db_)};
    }
    return Error{std::string(what) + ": " + file_.string() + ": " + sqlite3_errmsg(db_)};
  }
  Error readFailure() const { return failure("cannot be read"); }

  const std::filesystem::path folder_;
  const std::filesystem::path file_;
  const pid_t process_;
  sqlite3* db_ = nullptr;
  FileIdentity identity_;          // of the file db_ is connected to
  sqlite3_stmt* find_ = nullptr;   // the kind and rowid of one key, kept while db_ is open
  sqlite3_stmt* value_ = nullptr;  // the value of one rowid, kept while db_ is open
  bool writable_ = false;          // checked, the pragmas of a writer set and the table there
};

// One storage per suite file for the whole process, so that opening a suite again (which callers
// do for nearly every value) costs a map lookup instead of a connection, a schema check and the
// creation and removal of SQLite's journal files. Storages no one uses any more are kept for the
// next open, up to a few; the rest are closed when a new file is opened. Those left are closed at
// exit, which lets SQLite fold its journal back into the file and remove it.
class SqliteDefaultsEnv final : public DefaultsEnv {
 public:
  ~SqliteDefaultsEnv() override { gone().store(true); }

  // Whether the process is past destroying the shared instance (an open from a static
  // destructor then gets a storage of its own).
  static std::atomic<bool>& gone() {
    static std::atomic<bool> flag{false};
    return flag;
  }

  std::shared_ptr<SuiteStorage> suite(const std::filesystem::path& folder) override {
    std::lock_guard lock(mutex_);
    auto& kept = stores_[folder.string()];
    // A storage inherited through fork() is the parent's; the child opens its own.
    if (kept && kept->ownedHere()) return kept;
    if (stores_.size() > kMaxIdle) closeIdle(folder.string());
    kept = std::make_shared<SqliteSuiteStorage>(folder);
    return kept;
  }

 private:
  static constexpr size_t kMaxIdle = 8;

  void closeIdle(const std::string& except) {
    // Only this map hands out references, under the lock, so a count of one cannot grow meanwhile.
    for (auto it = stores_.begin(); it != stores_.end();) {
      if (it->first != except && it->second.use_count() == 1) {
        it = stores_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SqliteSuiteStorage>> stores_;
};

// Used once the shared environment is destroyed: every suite gets a storage of its own.
class UnsharedSqliteDefaultsEnv final : public DefaultsEnv {
 public:
  std::shared_ptr<SuiteStorage> suite(const std::filesystem::path& folder) override {
    return std::make_shared<SqliteSuiteStorage>(folder);
  }
};

}  // namespace

DefaultsEnv& sqliteDefaultsEnv() {
  static SqliteDefaultsEnv shared;
  if (SqliteDefaultsEnv::gone().load()) {
    static UnsharedSqliteDefaultsEnv unshared;  // trivially destructible in effect: holds nothing
    return unshared;
  }
  return shared;
}

}  // namespace platform
