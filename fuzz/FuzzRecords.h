#pragma once
// The checks shared by the targets that decode a stored array of widget records, the way the
// widget extension reads it from the shared store. For any bytes:
// - ill-formed UTF-8 and text with a NUL byte are never accepted as JSON;
// - the byte and value entry points agree;
// - a failed decode says why;
// - decoded records written back as JSON (Record::encode, then the writer) decode to equal
//   records, and the written text reads back as the value written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJson.h"
#include "platform/foundation/Json.h"

namespace nivora::fuzz {

template <typename Record>
int checkRecordArray(const uint8_t* data, size_t size) {
  namespace json = platform::json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<uint8_t> bytes(data, data + size);

  const platform::Expected<json::Json> parsed = json::parse(text);
  FUZZ_CHECK(!parsed.ok() || isWellFormedUtf8(text),
             "ill-formed UTF-8 accepted: " + printable(text));
  // JSON has no raw NUL anywhere (inside strings it must be escaped), so text holding one is not
  // one JSON value.
  FUZZ_CHECK(!parsed.ok() || text.find('\0') == std::string_view::npos,
             "text with a NUL byte accepted: " + printable(text));
  FUZZ_CHECK(parsed.ok() || !parsed.error().empty(), "a parse failure says why");

  const auto records = json::decodeArray<Record>(bytes, Record::decode);
  FUZZ_CHECK(records.ok() || !records.error().empty(), "a decode failure says why");
  if (!parsed.ok()) {
    FUZZ_CHECK(!records.ok(), "bytes decoded that do not parse as text");
    return 0;
  }
  const auto fromValue = json::decodeArray<Record>(*parsed, Record::decode);
  FUZZ_CHECK(fromValue.ok() == records.ok() && (!records.ok() || *fromValue == *records),
             "byte and value entry points disagree");
  if (!records.ok()) return 0;
  FUZZ_CHECK(records->size() == parsed->size(), "decoded array lost elements");

  json::Json written = json::Json::array();
  for (const Record& record : *records) written.push_back(record.encode());
  const std::string dumped = writtenJson(written);
  const std::vector<uint8_t> dumpedBytes(dumped.begin(), dumped.end());
  const auto reread = json::decodeArray<Record>(dumpedBytes, Record::decode);
  FUZZ_CHECK(reread.ok(), "written records do not decode: " + (reread.ok() ? "" : reread.error()) +
                              "\n  text: " + printable(dumped));
  FUZZ_CHECK(*reread == *records, "written records decode differently: " + printable(dumped));
  return 0;
}

}  // namespace nivora::fuzz
