// What a calendar timeline request costs in its libraries alone: open the app group's SQLite
// store, read the stored days blob, parse it as JSON and format one weekday with ICU.
//
//   baseline_timeline STORE_FILE KEY
#include <sqlite3.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: baseline_timeline STORE_FILE KEY\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM defaults WHERE key = ?1", -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, argv[2], -1, SQLITE_STATIC);
  std::string blob;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    blob.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                sqlite3_column_bytes(statement, 0));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);

  const nlohmann::json days = nlohmann::json::parse(blob, nullptr, false);
  if (!days.is_array() || days.empty()) {
    std::fprintf(stderr, "no stored days under %s\n", argv[2]);
    return 1;
  }
  const double from = days[0].value("from", 0.0);

  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(icu::UnicodeString("EEEE"), icu::Locale("en_US"), status);
  if (U_FAILURE(status)) return 1;
  // Stored instants count from 2001-01-01.
  const UDate instant = (from + 978307200.0) * 1000.0;
  icu::UnicodeString weekday;
  format.format(instant, weekday);
  std::string text;
  weekday.toUTF8String(text);
  std::printf("%zu days, the first a %s\n", days.size(), text.c_str());
  return 0;
}
