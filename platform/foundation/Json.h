#pragma once
// Strict, typed decoding of JSON records, the way the stored records are read: member names equal
// the field names, exact types (a bool is not a number, a number is not a text, an integer must be
// integral and fit 64 bits; an integer is accepted where a double is expected), dates as JSON
// numbers of seconds since 2001-01-01 00:00:00 UTC, and arrays decoded whole or not at all.
// Nothing here throws; every failure says why, for tests and debugging.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/JsonValue.h"

namespace platform::json {

// How parse treats what strict JSON leaves open.
struct ParseOptions {
  // Arrays and objects nest at most this deep; deeper input is an error, so no input can exhaust
  // the stack of code that walks the value.
  int maxDepth = 512;
  // A key written twice in one object is an error; otherwise the later value wins.
  bool rejectDuplicateKeys = false;
  // A number too large for a double ("1e400") is kept as an infinity of its sign, which every
  // typed read below refuses ("number out of range"), so a lenient record can skip that member
  // alone; otherwise it fails the whole text. Only for records that are never written back: a
  // writer prints an infinity as null.
  bool keepOverflowingNumbers = false;
};

// The parser every outside text goes through. The whole text must be one value in strict UTF-8
// (a leading byte-order mark is skipped); it is read without recursion. Errors read "malformed
// JSON at line L, column C: why" (columns count bytes from 1). Non-negative integers that fit
// 64 bits are kept as unsigned, negative ones as signed, other numbers as doubles.
Expected<Json> parse(std::string_view text, const ParseOptions& options = {});
Expected<Json> parse(const std::vector<uint8_t>& utf8Bytes, const ParseOptions& options = {});
// The same, except that when the value is an array each of its elements is handed to `each` as
// soon as it is read (in order, each once) and not kept: only one element's values are held at a
// time, and the array comes back empty. Any other value comes back whole. Parsing goes on to the
// end of the text whatever `each` makes of an element, so its errors come as parse's do.
Expected<Json> parseHandingElements(std::string_view text, const std::function<void(Json&&)>& each,
                                    const ParseOptions& options = {});

// Reads the members of one JSON object. The first failure is remembered and later reads of a
// failed reader return empty values, so a record decoder reads every field and then calls finish().
class ObjectReader {
 public:
  // `what` names the record in error texts ("WidgetCalendarData").
  ObjectReader(const Json& value, std::string what);

  std::string string(std::string_view key);
  int64_t integer(std::string_view key);
  double number(std::string_view key);
  bool boolean(std::string_view key);
  Date date(std::string_view key);

  // Optional members: absent or null give none; a present member of the wrong type is a failure.
  std::optional<std::string> optionalString(std::string_view key);
  std::optional<int64_t> optionalInteger(std::string_view key);
  std::optional<double> optionalNumber(std::string_view key);
  std::optional<bool> optionalBoolean(std::string_view key);
  std::optional<Date> optionalDate(std::string_view key);

  // The raw member, or nullptr (and a failure) when it is absent.
  const Json* member(std::string_view key);
  // Records a failure found by the caller (for nested values).
  void fail(std::string_view key, std::string reason);

  bool ok() const { return !failed_; }
  const std::string& error() const { return error_; }

  template <typename T>
  Expected<T> finish(T value) const {
    if (failed_) return Error{error_};
    return value;
  }

 private:
  const Json* lookup(std::string_view key, bool required);

  const Json& value_;
  std::string what_;
  bool failed_ = false;
  std::string error_;
};

// The value as each exact type, or why not.
Expected<std::string> asString(const Json& value);
Expected<int64_t> asInteger(const Json& value);
Expected<double> asNumber(const Json& value);
Expected<bool> asBoolean(const Json& value);
Expected<Date> asDate(const Json& value);

// The JSON type name used in error texts: "null", "bool", "number", "string", "array", "object".
std::string typeName(const Json& value);

// Decodes a top-level array whole: one failing element fails the whole array.
// `decodeElement` is callable as Expected<T>(const Json&).
template <typename T, typename Decode>
Expected<std::vector<T>> decodeArray(const Json& value, Decode&& decodeElement) {
  if (!value.is_array()) return Error{"expected an array, found " + typeName(value)};
  std::vector<T> out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    Expected<T> element = decodeElement(value[i]);
    if (!element) return Error{"element " + std::to_string(i) + ": " + element.error()};
    out.push_back(std::move(element).value());
  }
  return out;
}

// Parses UTF-8 bytes and decodes them as a top-level array, each element as soon as it is read
// (the text's values are never all held at once). A text that is not JSON fails as parse says,
// before any element that fails to decode.
template <typename T, typename Decode>
Expected<std::vector<T>> decodeArray(const std::vector<uint8_t>& utf8Bytes,
                                     Decode&& decodeElement) {
  std::vector<T> out;
  std::optional<std::string> failed;  // the first element that did not decode
  Expected<Json> parsed = parseHandingElements(
      std::string_view(reinterpret_cast<const char*>(utf8Bytes.data()), utf8Bytes.size()),
      [&](Json&& element) {
        if (failed) return;
        Expected<T> decoded = decodeElement(static_cast<const Json&>(element));
        if (!decoded) {
          failed = "element " + std::to_string(out.size()) + ": " + decoded.error();
        } else {
          out.push_back(std::move(decoded).value());
        }
      });
  if (!parsed) return Error{parsed.error()};
  if (!parsed->is_array()) return Error{"expected an array, found " + typeName(*parsed)};
  if (failed) return Error{*failed};
  return out;
}

// A date as it is written in stored JSON: a number of seconds since 2001.
inline Json encodeDate(Date date) { return date.secondsSinceReferenceDate; }

}  // namespace platform::json
