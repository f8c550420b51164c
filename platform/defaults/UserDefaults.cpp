#include "platform/defaults/UserDefaults.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/defaults/AppGroupContainer.h"
#include "platform/defaults/Settings.h"

namespace platform {
namespace {

constexpr const char* kFileName = "defaults.sqlite";
constexpr int kBusyTimeoutMilliseconds = 5000;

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
std::optional<PropertyListValue> decodeValue(const Statement& row, int typeColumn,
                                             int valueColumn) {
  const std::string type = row.text(typeColumn);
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

int64_t integerOf(const std::optional<PropertyListValue>& value) {
  if (!value) return 0;
  if (const auto* integer = value->get<int64_t>()) return *integer;
  if (const auto* flag = value->get<bool>()) return *flag ? 1 : 0;
  if (const auto* number = value->get<double>()) {
    // [-2^63, 2^63): both bounds are exact doubles; NaN and infinities fail the test.
    constexpr double kLimit = 9223372036854775808.0;
    if (*number >= -kLimit && *number < kLimit) return static_cast<int64_t>(std::trunc(*number));
  }
  return 0;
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

}  // namespace

// The SQLite backend of one suite file, shared by every UserDefaults of the process that opens
// that file (see Connections below). Every member is used under `mutex`: the connection is also
// opened in serialized mode, but increment() needs the whole read-modify-write to itself.
//
// Nothing read is kept: every read asks SQLite, which sees the commits of other connections and
// processes. Each use first checks that the file at the path is still the one connected to.
class UserDefaults::Store {
 public:
  explicit Store(std::filesystem::path folder)
      : folder_(std::move(folder)), file_(folder_ / kFileName), process_(::getpid()) {}
  ~Store() {
    // A connection inherited through fork() belongs to the parent: closing it here could
    // checkpoint and delete the parent's journal files. It is left alone.
    if (ownedHere()) close();
  }

  // Whether this process opened the store (and not a parent before fork()).
  bool ownedHere() const { return process_ == ::getpid(); }

  const std::filesystem::path& folder() const { return folder_; }
  bool attached() const { return db_ != nullptr; }

  // Connects to the suite's file when it exists; leaves the store detached (reading as empty)
  // when it does not. Fails for anything that is there but is not a readable suite.
  // A connection to a file that was since deleted or replaced is closed first: it would go on
  // reading the old file.
  Status attachExisting() {
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0) {
      const int error = errno;
      close();
      if (error == ENOENT) return Status::success();
      return cannotOpen(std::strerror(error));
    }
    if (db_ != nullptr) {
      if (identity_ == FileIdentity::of(info)) return Status::success();
      close();
    }
    if (S_ISDIR(info.st_mode)) return cannotOpen("it is a folder");
    // A FIFO or a device could block or mislead SQLite; only a plain file can be a suite.
    if (!S_ISREG(info.st_mode)) return cannotOpen("it is not a regular file");
    return connect(SQLITE_OPEN_READWRITE, FileIdentity::of(info));
  }

  // Connects, creating the folder and the file when missing, and makes sure the table exists.
  Status attachForWriting() {
    if (Status attached = attachExisting(); !attached) return attached;
    if (db_ == nullptr) {
      std::error_code error;
      std::filesystem::create_directories(folder_, error);
      if (error) return Error{"cannot be created: " + folder_.string() + ": " + error.message()};
      if (Status created = connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, std::nullopt);
          !created) {
        return created;
      }
    }
    if (!writable_) {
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

  // For reads: the connection, or nullptr when the suite is absent or cannot be read now.
  sqlite3* reader() {
    if (!attachExisting()) return nullptr;
    return db_;
  }

  // Readers see every failure as "no value".
  std::optional<PropertyListValue> read(std::string_view key) {
    sqlite3* db = reader();
    if (db == nullptr) return std::nullopt;
    auto value = lookup(db, key);
    return value.ok() ? std::move(*value) : std::nullopt;
  }

  std::vector<std::string> keys() {
    std::vector<std::string> result;
    sqlite3* db = reader();
    if (db == nullptr) return result;
    Statement statement(db, "SELECT key FROM defaults ORDER BY key");
    if (!statement.prepared()) return result;
    while (statement.step() == SQLITE_ROW) result.push_back(statement.text(0));
    return result;
  }

  // Precondition for the writes: attachForWriting() succeeded.
  Status write(std::string_view key, const PropertyListValue& value) {
    Statement statement(db_,
                        "INSERT OR REPLACE INTO defaults (key, type, value) VALUES (?1, ?2, ?3)");
    if (!statement.prepared() || !statement.bindText(1, key) ||
        !statement.bindText(2, value.type()) || !bindValue(statement, 3, value) ||
        statement.step() != SQLITE_DONE) {
      return failure("cannot be written");
    }
    return Status::success();
  }

  Status erase(std::string_view key) {
    Statement statement(db_, "DELETE FROM defaults WHERE key = ?1");
    if (!statement.prepared() || !statement.bindText(1, key) || statement.step() != SQLITE_DONE) {
      return failure("cannot be written");
    }
    return Status::success();
  }

  Expected<int64_t> increment(std::string_view key, int64_t by) {
    // IMMEDIATE takes the write lock before the read, so no other process can write between
    // the read and the write (and no deadlock arises from upgrading a read lock).
    if (!exec("BEGIN IMMEDIATE")) return Error{failure("cannot be written").error()};
    // A row that cannot be read must not be taken for a missing one and overwritten.
    auto stored = lookup(db_, key);
    if (!stored) {
      exec("ROLLBACK");
      return Error{stored.error()};
    }
    const int64_t current = integerOf(*stored);
    int64_t sum = 0;
    if (__builtin_add_overflow(current, by, &sum)) {
      exec("ROLLBACK");
      return Error{"cannot increment: the sum overflows a 64-bit integer"};
    }
    if (Status written = write(key, PropertyListValue(sum)); !written) {
      exec("ROLLBACK");
      return Error{written.error()};
    }
    if (!exec("COMMIT")) {
      Status failed = failure("cannot be written");
      exec("ROLLBACK");
      return Error{failed.error()};
    }
    return sum;
  }

  std::mutex mutex;

 private:
  // The value of `key`: none when the key is missing or its row is damaged; an error when the
  // database cannot be read.
  Expected<std::optional<PropertyListValue>> lookup(sqlite3* db, std::string_view key) {
    // Prepared once per connection: reads are by far the most frequent call.
    if (lookup_ == nullptr) {
      sqlite3_prepare_v3(db, "SELECT type, value FROM defaults WHERE key = ?1", -1,
                         SQLITE_PREPARE_PERSISTENT, &lookup_, nullptr);
    }
    Statement statement(lookup_);
    const int stepped =
        statement.prepared() && statement.bindText(1, key) ? statement.step() : SQLITE_ERROR;
    if (stepped == SQLITE_ROW) return decodeValue(statement, 0, 1);
    if (stepped == SQLITE_DONE) return std::optional<PropertyListValue>();
    return Error{failure("cannot be read").error()};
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
    sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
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
    sqlite3_finalize(lookup_);
    lookup_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    writable_ = false;
  }

  Status cannotOpen(const std::string& reason) const {
    return Error{"cannot be opened: " + file_.string() + ": " + reason};
  }
  Status failure(const char* what) const {
    return Error{std::string(what) + ": " + file_.string() + ": " + sqlite3_errmsg(db_)};
  }

  const std::filesystem::path folder_;
  const std::filesystem::path file_;
  const pid_t process_;
  sqlite3* db_ = nullptr;
  FileIdentity identity_;           // of the file db_ is connected to
  sqlite3_stmt* lookup_ = nullptr;  // the read of one key, kept while db_ is open
  bool writable_ = false;           // the pragmas of a writer are set and the table exists
};

namespace {

// One store per suite file for the whole process, so that opening a suite again (which callers
// do for nearly every value) costs a map lookup instead of a connection, a schema check and the
// creation and removal of SQLite's journal files. Stores no UserDefaults uses any more are kept
// for the next open, up to a few; the rest are closed when a new file is opened. Those left are
// closed at exit, which lets SQLite fold its journal back into the file and remove it.
// (A template only because the store is UserDefaults' private type, named in open().)
template <class Store>
class Connections {
 public:
  ~Connections() { gone().store(true); }

  // Whether the process is past destroying the shared instance (an open() from a static
  // destructor then gets a store of its own).
  static std::atomic<bool>& gone() {
    static std::atomic<bool> flag{false};
    return flag;
  }

  std::shared_ptr<Store> store(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    auto& kept = stores_[folder.string()];
    // A store inherited through fork() is the parent's; the child opens its own.
    if (kept && kept->ownedHere()) return kept;
    if (stores_.size() > kMaxIdle) closeIdle(folder.string());
    kept = std::make_shared<Store>(folder);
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
  std::map<std::string, std::shared_ptr<Store>> stores_;
};

template <class Store>
std::shared_ptr<Store> sharedStore(const std::filesystem::path& folder) {
  static Connections<Store> connections;
  if (Connections<Store>::gone().load()) return std::make_shared<Store>(folder);
  return connections.store(folder);
}

}  // namespace

UserDefaults::UserDefaults(std::shared_ptr<Store> store) : store_(std::move(store)) {}
UserDefaults::~UserDefaults() = default;

Expected<std::unique_ptr<UserDefaults>> UserDefaults::open(std::string_view suiteIdentifier) {
  return open(appGroupsRoot(), suiteIdentifier);
}

Expected<std::unique_ptr<UserDefaults>> UserDefaults::open(const std::filesystem::path& root,
                                                           std::string_view suiteIdentifier) {
  if (Status safe = checkAppGroupIdentifier(suiteIdentifier); !safe) return Error{safe.error()};
  std::shared_ptr<Store> store = sharedStore<Store>(root / std::string(suiteIdentifier));
  {
    std::lock_guard lock(store->mutex);
    if (Status attached = store->attachExisting(); !attached) return Error{attached.error()};
  }
  return std::unique_ptr<UserDefaults>(new UserDefaults(std::move(store)));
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

std::optional<PropertyListValue> UserDefaults::object(std::string_view key) const {
  std::lock_guard lock(store_->mutex);
  return store_->read(key);
}

std::optional<Data> UserDefaults::data(std::string_view key) const {
  auto value = object(key);
  if (!value) return std::nullopt;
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
  std::lock_guard lock(store_->mutex);
  return store_->keys();
}

Status UserDefaults::set(std::string_view key, const PropertyListValue& value) {
  // SQLite turns a NaN into NULL; refusing it beats reading back something else.
  const auto* number = value.get<double>();
  const auto* date = value.get<Date>();
  if ((number != nullptr && std::isnan(*number)) ||
      (date != nullptr && std::isnan(date->secondsSinceReferenceDate))) {
    return Error{"cannot be written: NaN cannot be stored"};
  }
  std::lock_guard lock(store_->mutex);
  if (Status attached = store_->attachForWriting(); !attached) return attached;
  return store_->write(key, value);
}

Status UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(store_->mutex);
  // Removing from a suite that does not exist has nothing to do and creates nothing.
  if (Status attached = store_->attachExisting(); !attached) return attached;
  if (!store_->attached()) return Status::success();
  if (Status attached = store_->attachForWriting(); !attached) return attached;
  return store_->erase(key);
}

Expected<int64_t> UserDefaults::increment(std::string_view key, int64_t by) {
  std::lock_guard lock(store_->mutex);
  if (Status attached = store_->attachForWriting(); !attached) return Error{attached.error()};
  return store_->increment(key, by);
}

std::filesystem::path UserDefaults::containerDirectory() const { return store_->folder(); }

}  // namespace platform
