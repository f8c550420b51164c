// Stored records arrive as JSON written by another process (the main app, a push payload), so the
// strict decoders see whatever that process or a damaged file holds. The target decodes a
// top-level array of a calendar-like record with one member of every kind the reader offers.
// Checks, for any bytes:
// - ill-formed UTF-8 and text with a NUL byte are never accepted as JSON;
// - the byte and text entry points agree;
// - a failed decode says why;
// - decoded records written back as JSON (absent optionals as null) decode to equal records, and
//   every decoded number is finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"

namespace {

using nivora::fuzz::isWellFormedUtf8;
using nivora::fuzz::printable;
using platform::Date;
using platform::Expected;
namespace json = platform::json;

struct DayRecord {
  std::string title;
  int64_t lunarDay = 0;
  double illumination = 0;
  bool isFullMoon = false;
  Date date;
  std::optional<std::string> zodiac;
  std::optional<int64_t> moonAge;
  std::optional<double> distance;
  std::optional<bool> isVisible;
  std::optional<Date> nextPhase;

  bool operator==(const DayRecord&) const = default;
};

Expected<DayRecord> decodeDayRecord(const json::Json& value) {
  json::ObjectReader reader(value, "DayRecord");
  DayRecord record;
  record.title = reader.string("title");
  record.lunarDay = reader.integer("lunarDay");
  record.illumination = reader.number("illumination");
  record.isFullMoon = reader.boolean("isFullMoon");
  record.date = reader.date("date");
  record.zodiac = reader.optionalString("zodiac");
  record.moonAge = reader.optionalInteger("moonAge");
  record.distance = reader.optionalNumber("distance");
  record.isVisible = reader.optionalBoolean("isVisible");
  record.nextPhase = reader.optionalDate("nextPhase");
  return reader.finish(std::move(record));
}

template <typename T>
json::Json orNull(const std::optional<T>& value) {
  return value ? json::Json(*value) : json::Json(nullptr);
}

json::Json encodeDayRecord(const DayRecord& record) {
  json::Json out = json::Json::object();
  out["title"] = record.title;
  out["lunarDay"] = record.lunarDay;
  out["illumination"] = record.illumination;
  out["isFullMoon"] = record.isFullMoon;
  out["date"] = json::encodeDate(record.date);
  out["zodiac"] = orNull(record.zodiac);
  out["moonAge"] = orNull(record.moonAge);
  out["distance"] = orNull(record.distance);
  out["isVisible"] = orNull(record.isVisible);
  out["nextPhase"] = record.nextPhase ? json::encodeDate(*record.nextPhase) : json::Json(nullptr);
  return out;
}

bool finite(const DayRecord& r) {
  return std::isfinite(r.illumination) && std::isfinite(r.date.secondsSinceReferenceDate) &&
         (!r.distance || std::isfinite(*r.distance)) &&
         (!r.nextPhase || std::isfinite(r.nextPhase->secondsSinceReferenceDate));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<uint8_t> bytes(data, data + size);

  const Expected<json::Json> parsed = json::parse(text);
  FUZZ_CHECK(!parsed.ok() || isWellFormedUtf8(text),
             "ill-formed UTF-8 accepted: " + printable(text));
  // JSON has no raw NUL anywhere (inside strings it must be escaped), so text holding one is not
  // one JSON value.
  FUZZ_CHECK(!parsed.ok() || text.find('\0') == std::string_view::npos,
             "text with a NUL byte accepted: " + printable(text));
  FUZZ_CHECK(parsed.ok() || !parsed.error().empty(), "a parse failure says why");

  const auto records = json::decodeArray<DayRecord>(bytes, decodeDayRecord);
  FUZZ_CHECK(records.ok() || !records.error().empty(), "a decode failure says why");
  if (!parsed.ok()) {
    FUZZ_CHECK(!records.ok(), "bytes decoded that do not parse as text");
    return 0;
  }
  const auto fromValue = json::decodeArray<DayRecord>(*parsed, decodeDayRecord);
  FUZZ_CHECK(fromValue.ok() == records.ok() && (!records.ok() || *fromValue == *records),
             "byte and value entry points disagree");
  if (!records.ok()) return 0;
  FUZZ_CHECK(records->size() == parsed->size(), "decoded array lost elements");

  json::Json written = json::Json::array();
  for (const DayRecord& record : *records) {
    FUZZ_CHECK(finite(record), "decoded a number that is not finite");
    written.push_back(encodeDayRecord(record));
  }
  std::string dumped;
  try {
    dumped = written.dump();
  } catch (const json::Json::exception& e) {
    FUZZ_CHECK(false, std::string("decoded records cannot be written: ") + e.what());
  }
  const std::vector<uint8_t> dumpedBytes(dumped.begin(), dumped.end());
  const auto reread = json::decodeArray<DayRecord>(dumpedBytes, decodeDayRecord);
  FUZZ_CHECK(reread.ok(), "written records do not decode: " + (reread.ok() ? "" : reread.error()) +
                              "\n  text: " + printable(dumped));
  FUZZ_CHECK(*reread == *records, "written records decode differently: " + printable(dumped));
  return 0;
}
