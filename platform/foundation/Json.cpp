#include "platform/foundation/Json.h"

#include <cmath>
#include <limits>

namespace platform::json {

Expected<Json> parse(std::string_view text) {
  // The parser takes a NUL byte for the end of the input and would ignore what follows; raw NUL
  // is never valid JSON.
  if (text.find('\0') != std::string_view::npos) return Error{"malformed JSON: NUL byte"};
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    return Error{std::string("malformed JSON: ") + e.what()};
  }
}

Expected<Json> parse(const std::vector<uint8_t>& utf8Bytes) {
  return parse(std::string_view(reinterpret_cast<const char*>(utf8Bytes.data()), utf8Bytes.size()));
}

std::string typeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "number";
    case Json::value_t::string:
      return "string";
    case Json::value_t::array:
      return "array";
    case Json::value_t::object:
      return "object";
    default:
      return "binary";
  }
}

Expected<std::string> asString(const Json& value) {
  if (!value.is_string()) return Error{"expected a string, found " + typeName(value)};
  return value.get<std::string>();
}

Expected<int64_t> asInteger(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return Error{"integer " + std::to_string(u) + " does not fit 64 bits"};
    return static_cast<int64_t>(u);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0)
      return Error{"expected an integer, found " + value.dump()};
    return static_cast<int64_t>(d);
  }
  return Error{"expected an integer, found " + typeName(value)};
}

Expected<double> asNumber(const Json& value) {
  if (!value.is_number()) return Error{"expected a number, found " + typeName(value)};
  const double d = value.get<double>();
  if (!std::isfinite(d)) return Error{"number out of range"};
  return d;
}

Expected<bool> asBoolean(const Json& value) {
  if (!value.is_boolean()) return Error{"expected a bool, found " + typeName(value)};
  return value.get<bool>();
}

Expected<Date> asDate(const Json& value) {
  if (!value.is_number())
    return Error{"expected a date as a number of seconds since 2001, found " + typeName(value)};
  Expected<double> seconds = asNumber(value);
  if (!seconds) return Error{seconds.error()};
  return Date{*seconds};
}

ObjectReader::ObjectReader(const Json& value, std::string what)
    : value_(value), what_(std::move(what)) {
  if (!value_.is_object()) {
    failed_ = true;
    error_ = what_ + ": expected an object, found " + typeName(value_);
  }
}

void ObjectReader::fail(std::string_view key, std::string reason) {
  if (failed_) return;
  failed_ = true;
  error_ = what_ + "." + std::string(key) + ": " + reason;
}

const Json* ObjectReader::lookup(std::string_view key, bool required) {
  if (failed_) return nullptr;
  const auto it = value_.find(key);
  if (it == value_.end()) {
    if (required) fail(key, "missing");
    return nullptr;
  }
  if (it->is_null()) {
    if (required) fail(key, "null where a value is required");
    return nullptr;
  }
  return &*it;
}

const Json* ObjectReader::member(std::string_view key) { return lookup(key, true); }

namespace {

template <typename T, typename Convert>
T readRequired(ObjectReader& reader, const Json* member, std::string_view key, Convert convert) {
  if (member == nullptr) return T{};
  Expected<T> value = convert(*member);
  if (!value) {
    reader.fail(key, value.error());
    return T{};
  }
  return std::move(value).value();
}

template <typename T, typename Convert>
std::optional<T> readOptional(ObjectReader& reader, const Json* member, std::string_view key,
                              Convert convert) {
  if (member == nullptr) return std::nullopt;
  Expected<T> value = convert(*member);
  if (!value) {
    reader.fail(key, value.error());
    return std::nullopt;
  }
  return std::move(value).value();
}

}  // namespace

std::string ObjectReader::string(std::string_view key) {
  return readRequired<std::string>(*this, lookup(key, true), key, asString);
}
int64_t ObjectReader::integer(std::string_view key) {
  return readRequired<int64_t>(*this, lookup(key, true), key, asInteger);
}
double ObjectReader::number(std::string_view key) {
  return readRequired<double>(*this, lookup(key, true), key, asNumber);
}
bool ObjectReader::boolean(std::string_view key) {
  return readRequired<bool>(*this, lookup(key, true), key, asBoolean);
}
Date ObjectReader::date(std::string_view key) {
  return readRequired<Date>(*this, lookup(key, true), key, asDate);
}
std::optional<std::string> ObjectReader::optionalString(std::string_view key) {
  return readOptional<std::string>(*this, lookup(key, false), key, asString);
}
std::optional<int64_t> ObjectReader::optionalInteger(std::string_view key) {
  return readOptional<int64_t>(*this, lookup(key, false), key, asInteger);
}
std::optional<double> ObjectReader::optionalNumber(std::string_view key) {
  return readOptional<double>(*this, lookup(key, false), key, asNumber);
}
std::optional<bool> ObjectReader::optionalBoolean(std::string_view key) {
  return readOptional<bool>(*this, lookup(key, false), key, asBoolean);
}
std::optional<Date> ObjectReader::optionalDate(std::string_view key) {
  return readOptional<Date>(*this, lookup(key, false), key, asDate);
}

}  // namespace platform::json
